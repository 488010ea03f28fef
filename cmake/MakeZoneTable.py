#!/usr/bin/env python3
"""Writes the time-zone table that the program carries: for every zone that tzdata or CLDR's
Windows map names, the UTC offsets in force from 1980 to 2107 (the years a packed time holds),
as a list of changes.

The rules come from the build host's compiled tzdata (TZif files, version 2 or later: their
64-bit part, and the TZ string at their end for the years past their own list), so that every
build of one source tree, Windows or Linux, carries the same table. Windows zone names map to
IANA names through CLDR's windowsZones.xml, territory "001".

usage: MakeZoneTable.py ZONEINFO_DIR WINDOWS_ZONES_XML OUTPUT_CPP
"""

import calendar
import datetime
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

FIRST_YEAR = 1980
LAST_YEAR = 2107
# Local times of those years lie within a day of these UTC instants either side.
RANGE_START = calendar.timegm((FIRST_YEAR - 1, 12, 30, 0, 0, 0))
RANGE_END = calendar.timegm((LAST_YEAR + 1, 1, 2, 0, 0, 0))
# A change is kept as unsigned 32-bit seconds after RANGE_START.
assert RANGE_END - RANGE_START < 2**32


class TableError(Exception):
    pass


def read_tzif(path):
    """The transitions (UTC seconds, offset after) and the footer TZ string of a TZif file,
    with the offset in force before the first transition."""
    with open(path, "rb") as f:
        data = f.read()

    def header(at):
        if data[at:at + 4] != b"TZif":
            raise TableError(f"{path}: not a TZif file")
        version = data[at + 4:at + 5]
        counts = struct.unpack(">6l", data[at + 20:at + 44])
        return version, counts

    version, counts = header(0)
    if version not in (b"2", b"3", b"4"):
        raise TableError(f"{path}: TZif version {version!r} has no 64-bit data")
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
    # Skip the 32-bit part.
    at = 44 + timecnt * 5 + typecnt * 6 + charcnt + leapcnt * 8 + isstdcnt + isutcnt
    _, counts = header(at)
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
    if leapcnt:
        raise TableError(f"{path}: leap seconds (a 'right/' zone) are not expected")
    at += 44
    times = struct.unpack(f">{timecnt}q", data[at:at + timecnt * 8])
    at += timecnt * 8
    indices = data[at:at + timecnt]
    at += timecnt
    types = [struct.unpack(">lBB", data[at + i * 6:at + i * 6 + 6]) for i in range(typecnt)]
    at += typecnt * 6 + charcnt + isstdcnt + isutcnt
    footer = data[at:].decode("ascii")
    if not footer.startswith("\n") or not footer.endswith("\n"):
        raise TableError(f"{path}: damaged TZ string at the end")
    footer = footer.strip("\n")
    offsets = [t[0] for t in types]
    # RFC 8536: before the first transition, type 0 is in force.
    initial = offsets[0]
    return initial, [(t, offsets[i]) for t, i in zip(times, indices)], footer


# --- The footer's POSIX TZ string ---------------------------------------------------------

def parse_offset(text, pos):
    """[+-]hh[:mm[:ss]] at pos: seconds and the position after it."""
    m = re.compile(r"([+-]?)(\d{1,3})(?::(\d{1,2}))?(?::(\d{1,2}))?").match(text, pos)
    if not m:
        raise TableError(f"no time at {pos} in TZ string {text!r}")
    seconds = int(m.group(2)) * 3600 + int(m.group(3) or 0) * 60 + int(m.group(4) or 0)
    return (-seconds if m.group(1) == "-" else seconds), m.end()


def parse_name(text, pos):
    if text.startswith("<", pos):
        end = text.index(">", pos)
        return end + 1
    m = re.compile(r"[A-Za-z]{3,}").match(text, pos)
    if not m:
        raise TableError(f"no zone abbreviation at {pos} in TZ string {text!r}")
    return m.end()


def parse_rule_date(text, pos):
    """A rule's date and its optional /time: ((kind, ...), seconds after local midnight)."""
    if text[pos] == "M":
        m = re.compile(r"M(\d{1,2})\.(\d)\.(\d)").match(text, pos)
        date = ("M", int(m.group(1)), int(m.group(2)), int(m.group(3)))
    elif text[pos] == "J":
        m = re.compile(r"J(\d{1,3})").match(text, pos)
        date = ("J", int(m.group(1)))
    else:
        m = re.compile(r"(\d{1,3})").match(text, pos)
        date = ("N", int(m.group(1)))
    if not m:
        raise TableError(f"no rule date at {pos} in TZ string {text!r}")
    pos = m.end()
    time = 7200
    if pos < len(text) and text[pos] == "/":
        time, pos = parse_offset(text, pos + 1)
    return date, time, pos


def parse_tz_string(text):
    """(std offset, dst offset or None, start rule, end rule), offsets east of UTC."""
    pos = parse_name(text, 0)
    std_west, pos = parse_offset(text, pos)
    std = -std_west
    if pos == len(text):
        return std, None, None, None
    pos = parse_name(text, pos)
    dst = std + 3600
    if pos < len(text) and text[pos] != ",":
        dst_west, pos = parse_offset(text, pos)
        dst = -dst_west
    if pos == len(text):
        # No rules: POSIX leaves them to the implementation; tzdata never writes this.
        raise TableError(f"TZ string {text!r} has daylight time but no rules")
    if text[pos] != ",":
        raise TableError(f"unexpected text at {pos} in TZ string {text!r}")
    start = parse_rule_date(text, pos + 1)
    pos = start[2]
    if text[pos] != ",":
        raise TableError(f"unexpected text at {pos} in TZ string {text!r}")
    end = parse_rule_date(text, pos + 1)
    if end[2] != len(text):
        raise TableError(f"unexpected text at {end[2]} in TZ string {text!r}")
    return std, dst, start[:2], end[:2]


def rule_day(year, date):
    """The day of the year (0-based) that a rule date names."""
    if date[0] == "J":  # 1-365, 29 February never counted
        day = date[1] - 1
        if calendar.isleap(year) and day >= 59:
            day += 1
        return day
    if date[0] == "N":  # 0-365, 29 February counted
        return date[1]
    _, month, week, weekday = date
    first = calendar.timegm((year, month, 1, 0, 0, 0)) // 86400
    # 1970-01-01 was a Thursday (weekday 4, Sunday 0).
    first_weekday = (first + 4) % 7
    day = 1 + (weekday - first_weekday) % 7 + (week - 1) * 7
    days_in_month = calendar.monthrange(year, month)[1]
    if week == 5:
        while day > days_in_month:
            day -= 7
    start_of_year = calendar.timegm((year, 1, 1, 0, 0, 0)) // 86400
    return first - start_of_year + day - 1


def footer_transitions(footer, first_year, last_year):
    """The changes that the TZ string makes in those years, in UTC order."""
    std, dst, start, end = parse_tz_string(footer)
    if dst is None:
        return std, []
    changes = []
    for year in range(first_year, last_year + 1):
        year_start = calendar.timegm((year, 1, 1, 0, 0, 0))
        # The start is given in standard time, the end in daylight time.
        begin = year_start + rule_day(year, start[0]) * 86400 + start[1] - std
        finish = year_start + rule_day(year, end[0]) * 86400 + end[1] - dst
        changes.append((begin, dst))
        changes.append((finish, std))
    # By time alone, keeping a year's order: a rule for daylight time all year ends one year
    # at the instant it starts the next, and the start must come last.
    changes.sort(key=lambda change: change[0])
    return std, changes


def zone_changes(path):
    """The offset in force at RANGE_START and the changes after it, up to RANGE_END."""
    initial, table, footer = read_tzif(path)
    changes = list(table)
    last = table[-1][0] if table else None
    if footer:
        first_year = 1900 if last is None else max(1900, time_year(last))
        std, rules = footer_transitions(footer, first_year, LAST_YEAR + 2)
        changes += [c for c in rules if last is None or c[0] > last]
        if not rules and last is None:
            initial = std
    offset = initial
    kept = []
    for at, after in changes:
        if at <= RANGE_START:
            offset = after
        elif at < RANGE_END:
            if kept and kept[-1][0] == at:
                kept.pop()
            if after != (kept[-1][1] if kept else offset):
                kept.append((at, after))
    return offset, kept


def time_year(seconds):
    return (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)).year


def check_changes(name, initial, changes):
    """The look-up reads the changes by their local times: the hours that one change skips or
    repeats must end before the next change begins."""
    before = initial
    last_local = None
    for at, after in changes:
        low, high = at + min(before, after), at + max(before, after)
        if last_local is not None and low < last_local:
            raise TableError(f"{name}: changes at {at} overlap the one before in local time")
        last_local = high
        before = after


# --- Names ---------------------------------------------------------------------------------

def tzdata_names(zoneinfo):
    """Zone and link names from tzdata.zi, and its version."""
    zones, links, version = [], {}, None
    with open(os.path.join(zoneinfo, "tzdata.zi"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("# version "):
                version = line.split()[2]
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "Z":
                zones.append(fields[1])
            elif fields[0] == "L":
                links[fields[2]] = fields[1]
    if not version:
        raise TableError(f"{zoneinfo}/tzdata.zi names no version")
    return zones, links, version


def windows_names(xml_path):
    """Windows zone name -> IANA name, from the territory "001" entries; and every IANA name
    that the map names anywhere."""
    root = ElementTree.parse(xml_path).getroot()
    primary, named = {}, set()
    for entry in root.iter("mapZone"):
        named.update(entry.get("type").split())
        if entry.get("territory") == "001":
            primary[entry.get("other")] = entry.get("type")
    if not primary:
        raise TableError(f"{xml_path}: no mapZone entries for territory 001")
    return primary, named


def cpp_string(text):
    if not re.fullmatch(r"[A-Za-z0-9 _+\-/.()&,']*", text):
        raise TableError(f"unexpected character in name {text!r}")
    return '"' + text + '"'


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    zoneinfo, xml_path, output = argv[1:]
    zones, links, version = tzdata_names(zoneinfo)
    windows, cldr_named = windows_names(xml_path)

    names = sorted(set(zones) | set(links) | (cldr_named & (set(zones) | set(links))))
    missing = sorted(n for n in set(windows.values()) if n not in set(names))
    if missing:
        raise TableError(f"CLDR maps Windows names to zones tzdata lacks: {missing}")

    # Zones alike from 1980 on share one list; links share their target's.
    lists, list_of = [], {}
    name_list = {}
    for name in names:
        initial, changes = zone_changes(os.path.join(zoneinfo, name))
        check_changes(name, initial, changes)
        key = (initial, tuple(changes))
        if key not in list_of:
            list_of[key] = len(lists)
            lists.append(key)
        name_list[name] = list_of[key]

    folded = {}
    for name in list(names) + list(windows):
        other = folded.setdefault(name.upper(), name)
        if other != name:
            raise TableError(f"{name!r} and {other!r} differ only by letter case")

    out = []
    out.append("// Made by cmake/MakeZoneTable.py from tzdata and CLDR's windowsZones.xml; do not edit.")
    out.append('#include "model/time/ZoneTable.h"')
    out.append("")
    out.append("namespace zone_table {")
    out.append("")
    out.append(f"static_assert(kChangeBase == {RANGE_START});")
    out.append(f'const char kTzdataVersion[] = "{version}";')
    out.append("")
    out.append("const TChange kChanges[] = {")
    firsts = []
    count = 0
    for initial, changes in lists:
        firsts.append((initial, count, len(changes)))
        for at, after in changes:
            out.append(f"    {{{at - RANGE_START}u, {after}}},")
        count += len(changes)
    if count == 0:
        out.append("    {0u, 0},")
    out.append("};")
    out.append("")
    out.append("const TRules kRules[] = {")
    for initial, first, size in firsts:
        out.append(f"    {{{initial}, {first}, {size}}},")
    out.append("};")
    out.append("")
    out.append("// Sorted by name, as strcmp orders them.")
    out.append("const TZoneEntry kZones[] = {")
    for name in sorted(names, key=lambda n: n.encode()):
        out.append(f"    {{{cpp_string(name)}, {name_list[name]}}},")
    out.append("};")
    out.append("")
    out.append("// Sorted by Windows name, as strcmp orders them.")
    out.append("const TWindowsEntry kWindowsZones[] = {")
    for other in sorted(windows, key=lambda n: n.encode()):
        out.append(f"    {{{cpp_string(other)}, {cpp_string(windows[other])}}},")
    out.append("};")
    out.append("")
    out.append("const std::size_t kChangeCount = " + str(max(count, 1)) + ";")
    out.append(f"const std::size_t kRuleCount = {len(firsts)};")
    out.append(f"const std::size_t kZoneCount = {len(names)};")
    out.append(f"const std::size_t kWindowsZoneCount = {len(windows)};")
    out.append("")
    out.append("}  // namespace zone_table")
    text = "\n".join(out) + "\n"

    # Rewritten only when it changes, so that a new configure does not rebuild the model.
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except FileNotFoundError:
        pass
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, output)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (TableError, OSError) as e:
        sys.stderr.write(f"MakeZoneTable.py: {e}\n")
        sys.exit(1)
