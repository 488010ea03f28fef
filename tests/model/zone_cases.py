#!/usr/bin/env python3
"""Writes local times of every tzdata zone with their instants as Python's zoneinfo computes
them, for TimeZoneCasesTest: a check of the table the build made, by a reader of tzdata
written by others. Each change of offset from 1980 to 2107 is found by stepping through the
years a week at a time, and the local times at its edges are written, with two a year.

usage: zone_cases.py ZONEINFO_DIR OUTPUT
One line per case: zone, local time (year month day hours minutes seconds), UTC seconds, offset
seconds, kind (normal, repeated, skipped).
"""

import calendar
import datetime
import os
import sys
import zoneinfo

FIRST = calendar.timegm((1979, 12, 30, 0, 0, 0))
LAST = calendar.timegm((2108, 1, 2, 0, 0, 0))
WEEK = 7 * 86400
UTC = datetime.timezone.utc


def offset_at(zone, seconds):
    return int(datetime.datetime.fromtimestamp(seconds, zone).utcoffset().total_seconds())


def changes(zone):
    """(instant, offset before, offset after) of each change in the years."""
    found = []
    t, before = FIRST, offset_at(zone, FIRST)
    while t < LAST:
        nxt = min(t + WEEK, LAST)
        after = offset_at(zone, nxt)
        if after != before:
            low, high = t, nxt  # offset at low is before, at high after
            while high - low > 1:
                mid = (low + high) // 2
                if offset_at(zone, mid) == before:
                    low = mid
                else:
                    high = mid
            found.append((high, before, after))
        t, before = nxt, after
    return found


def case(zone, name, local):
    wall = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=local)
    if not 1980 <= wall.year <= 2107:
        return None
    first = int(wall.replace(tzinfo=zone, fold=0).utcoffset().total_seconds())
    second = int(wall.replace(tzinfo=zone, fold=1).utcoffset().total_seconds())
    kind = "normal" if first == second else "skipped" if second > first else "repeated"
    return (f"{name} {wall.year} {wall.month} {wall.day} {wall.hour} {wall.minute} "
            f"{wall.second} {local - first} {first} {kind}")


def main(argv):
    zoneinfo_dir, output = argv[1:]
    names = []
    with open(os.path.join(zoneinfo_dir, "tzdata.zi"), encoding="utf-8") as f:
        names = [line.split()[1] for line in f if line.startswith("Z ")]
    lines = []
    for name in sorted(names):
        with open(os.path.join(zoneinfo_dir, name), "rb") as f:
            zone = zoneinfo.ZoneInfo.from_file(f, key=name)
        locals_ = set()
        for at, before, after in changes(zone):
            # Both edges of the hour skipped or repeated, and its middle; packed times hold
            # even seconds only.
            for local in (at + before - 2, at + before, at + after - 2, at + after,
                          at + (before + after) // 2):
                locals_.add(local - local % 2)
        for year in range(1980, 2108):
            for month in (1, 7):
                locals_.add(calendar.timegm((year, month, 15, 12, 0, 0)))
        for local in sorted(locals_):
            line = case(zone, name, local)
            if line:
                lines.append(line)
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
