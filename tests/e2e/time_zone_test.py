#!/usr/bin/env python3
"""--time-zone and the authors' zones, judged by the loaders and by Python's zoneinfo: each
client time is a local time of its zone, the repeated hour taken at its earlier instant and
the skipped one under the offset before the change. svnadmin loads each dump (`svnlook date`
in UTC gives the instant), git fast-import each stream (`git log --format=%ai` gives the
local digits and the offset). A Windows zone name is its IANA zone; two authors' zones order
their check-ins by instant; without the option, or with UTC, the bytes are today's.

    time_zone_test.py CLI BINDIR
"""

import datetime
import json
import os
import subprocess
import sys
import tempfile
import zoneinfo

import e2elib
from e2elib import SUCCESS

BERLIN = "Europe/Berlin"
# Winter, summer, the hour that the end of summer time repeats, the hour its start skips.
TIMES = ["2009-01-15T12:00:00", "2009-07-15T12:00:00", "2009-10-25T02:30:00",
         "2009-03-29T02:30:00"]
LABEL_TIME = "2009-10-25T02:40:00"
UTC_ENV = {"TZ": "UTC", "LC_ALL": "C"}


def history():
    revisions = [{"id": 100 + i, "name": "1.%d" % (i + 1), "author": "ann",
                  "comments": "c%d" % i, "time": t, "text": "%d\n" % i}
                 for i, t in enumerate(sorted(TIMES))]
    return {"folders": [{"id": 1, "parent": 0, "name": "P"}],
            "files": [{"id": 10, "parent": 1, "name": "a.txt", "revisions": revisions}],
            "labels": [{"id": 900, "name": "L1", "comments": "tagged", "time": LABEL_TIME}]}


# ann's 10:00 in New York is 15:00 UTC; bob's 20:00 in Tokyo is 11:00 UTC: the digits put ann
# first, the instants bob.
def two_authors():
    return {"folders": [{"id": 1, "parent": 0, "name": "P"}],
            "files": [
                {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
                    {"id": 100, "name": "1.1", "author": "ann", "comments": "from New York",
                     "time": "2010-01-10T10:00:00", "text": "a\n"}]},
                {"id": 11, "parent": 1, "name": "b.txt", "revisions": [
                    {"id": 101, "name": "1.1", "author": "bob", "comments": "from Tokyo",
                     "time": "2010-01-10T20:00:00", "text": "b\n"}]}]}


def local(text, zone):
    """The client time `text` in `zone`: fold 0 is the earlier instant of a repeated hour and,
    in a skipped one, the offset before the change, as the conversion takes them."""
    return datetime.datetime.fromisoformat(text).replace(tzinfo=zoneinfo.ZoneInfo(zone), fold=0)


def utc_text(when):
    return when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S +0000")


def git_text(when):
    return when.strftime("%Y-%m-%d %H:%M:%S %z")


def run(args, **kwargs):
    env = dict(os.environ, **UTC_ENV)
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, **kwargs)


def svn_dates(dump, scratch, name):
    """{revision: `svnlook date` in UTC} and {revision: svn:author} of the dump, loaded."""
    repo = os.path.join(scratch, name)
    run(["svnadmin", "create", repo], check=True)
    with open(dump, "rb") as f:
        loaded = run(["svnadmin", "load", "--quiet", repo], stdin=f)
    if loaded.returncode != 0:
        raise AssertionError("svnadmin load: " + loaded.stderr.decode())
    youngest = int(run(["svnlook", "youngest", repo], check=True).stdout)
    dates, authors = {}, {}
    for revision in range(1, youngest + 1):
        out = run(["svnlook", "date", "-r", str(revision), repo], check=True).stdout.decode()
        dates[revision] = out.split(" (")[0].strip()
        authors[revision] = run(["svnlook", "author", "-r", str(revision), repo],
                                check=True).stdout.decode().strip()
    return dates, authors


def git_dates(stream, scratch, name):
    """The author dates (%ai) of main's commits, oldest first, and the tag's tagger date."""
    repo = os.path.join(scratch, name)
    run(["git", "init", "--quiet", "--bare", "-b", "main", repo], check=True)
    with open(stream, "rb") as f:
        imported = run(["git", "-C", repo, "fast-import", "--quiet"], stdin=f)
    if imported.returncode != 0:
        raise AssertionError("git fast-import: " + imported.stderr.decode())
    log = run(["git", "-C", repo, "log", "--reverse", "--format=%ai %ci", "main"],
              check=True).stdout.decode().splitlines()
    tags = run(["git", "-C", repo, "for-each-ref", "--format=%(taggerdate:iso)", "refs/tags"],
               check=True).stdout.decode().split()
    return log, " ".join(tags)


def main():
    cli_path, bin_dir = sys.argv[1], sys.argv[2]
    failures = []

    def check(name, problems, ran=None):
        if problems:
            failures.append(name)
            print("FAIL %s" % name)
            for problem in problems:
                print("  " + problem)
            if ran is not None:
                print(ran.describe())
        else:
            print("ok   %s" % name)

    with tempfile.TemporaryDirectory(prefix="varnel-zones-") as scratch:
        cli = e2elib.Cli(cli_path, bin_dir, scratch)
        temp = os.path.join(scratch, "tmp")
        os.makedirs(temp)

        def repository(name, data):
            folder = os.path.join(scratch, name)
            os.makedirs(folder)
            with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as f:
                json.dump(data, f)
            return folder

        def convert(repo, name, *extra, verbosity=1):
            output = os.path.join(scratch, name)
            ran = cli.run(repo, [1], output=output, temp=temp, verbosity=verbosity, extra=extra)
            problems = [] if ran.rc == 0 and ran.outcome_lines() == [SUCCESS] else [
                "exit %d" % ran.rc]
            with open(output, "rb") as f:
                return problems, ran, f.read(), output

        repo = repository("history", history())
        expected = sorted(local(t, BERLIN) for t in TIMES)
        label = local(LABEL_TIME, BERLIN)

        problems, ran, berlin, path = convert(repo, "berlin.svndump", "--time-zone", BERLIN,
                                              "--audit", os.path.join(scratch, "audit.tsv"),
                                              verbosity=2)
        dates, _ = svn_dates(path, scratch, "svn-berlin")
        wanted = {i + 1: utc_text(w) for i, w in enumerate(expected)}
        # The label (02:40 of the repeated hour) comes after the repeated 02:30's revision.
        wanted[len(expected) + 1] = utc_text(label)
        if dates != wanted:
            problems.append("svnlook date %s, zoneinfo says %s" % (dates, wanted))
        # The label at 02:40 of the repeated hour is the second repeated time.
        for line in ["2 times fall in an hour that the clocks repeat (each taken as its earlier "
                     "instant) and 1 in an hour that they skip (each read under the offset "
                     "before the change)",
                     "File revision a.txt 1.4 (ID 103) of ann at 2009-10-25 02:30:00 falls in "
                     "the hour that Europe/Berlin repeats; it is taken as the earlier "
                     "2009-10-25T00:30:00.0Z (+0200)",
                     "File revision a.txt 1.2 (ID 101) of ann at 2009-03-29 02:30:00 falls in "
                     "the hour that Europe/Berlin skips; it is read as 2009-03-29T01:30:00.0Z "
                     "(+0100)",
                     "Client times are local times of Europe/Berlin, by the rules of tzdata "]:
            if not any(l.startswith(line) for l in ran.lines):
                problems.append("no log line %r" % line)
        with open(os.path.join(scratch, "audit.tsv"), encoding="utf-8") as f:
            audit = f.read().splitlines()
        if audit[0].split("\t")[6:8] != ["Time", "UTC"] or not any(
                "\t2009-07-15 12:00:00\t2009-07-15 10:00:00\t" in row for row in audit):
            problems.append("the audit has no UTC column beside the time: %s" % audit[:3])
        check("svn: Europe/Berlin in winter, summer, the repeated and the skipped hour",
              problems, ran)

        problems, ran, windows, _ = convert(repo, "windows.svndump", "--time-zone",
                                            "W. Europe Standard Time")
        if windows != berlin:
            problems.append("W. Europe Standard Time gives other bytes than Europe/Berlin")
        check("a Windows zone name writes its IANA zone's bytes", problems, ran)

        problems, ran, plain, _ = convert(repo, "plain.svndump")
        problems2, ran2, utc, _ = convert(repo, "utc.svndump", "--time-zone", "utc",
                                          "--audit", os.path.join(scratch, "audit-utc.tsv"))
        problems += problems2
        if plain != utc:
            problems.append("--time-zone utc changes the dump")
        if b"2009-03-29T02:30:00.0Z" not in plain:
            problems.append("the dump without a zone lost the digits as stored")
        with open(os.path.join(scratch, "audit-utc.tsv"), encoding="utf-8") as f:
            if "\tUTC\t" in f.readline():
                problems.append("the audit has a UTC column without zones")
        check("UTC is the digits as stored, byte for byte", problems, ran2)

        problems, ran, _, stream = convert(repo, "berlin.fast-import", "--format", "git",
                                           "--time-zone", BERLIN)
        log, tagger = git_dates(stream, scratch, "git-berlin")
        wanted = ["%s %s" % (git_text(w), git_text(w)) for w in expected]
        if log != wanted:
            problems.append("git log %s, zoneinfo says %s" % (log, wanted))
        if tagger != git_text(label):
            problems.append("the tagger date is %s, zoneinfo says %s" % (tagger, git_text(label)))
        check("git: author, committer and tagger times carry the zone's offset", problems, ran)

        pair = repository("pair", two_authors())
        cli.set_maps(authormap=b"ann=Ann\tAmerica/New_York\nbob=Bob\tAsia/Tokyo\n")
        problems, ran, _, path = convert(pair, "pair.svndump")
        dates, authors = svn_dates(path, scratch, "svn-pair")
        wanted = {1: utc_text(local("2010-01-10T20:00:00", "Asia/Tokyo")),
                  2: utc_text(local("2010-01-10T10:00:00", "America/New_York"))}
        if authors != {1: "Bob", 2: "Ann"} or dates != wanted:
            problems.append("revisions %s at %s; the instants put Bob (%s) first" % (
                authors, dates, wanted))
        problems2, ran2, _, git_path = convert(pair, "pair.fast-import", "--format", "git")
        problems += problems2
        log, _ = git_dates(git_path, scratch, "git-pair")
        if [l[:25] for l in log] != ["2010-01-10 20:00:00 +0900", "2010-01-10 10:00:00 -0500"]:
            problems.append("git log %s" % log)
        listed = os.path.join(scratch, "authors.txt")
        ran3 = cli.run(pair, [1], output=listed, temp=temp, extra=("--list-authors",))
        with open(listed, "rb") as f:
            text = f.read()
        if ran3.rc != 0 or text != b"\xef\xbb\xbfann=Ann\tAmerica/New_York\nbob=Bob\tAsia/Tokyo\n":
            problems.append("--list-authors wrote %r (exit %d)" % (text, ran3.rc))
        if not any(l.startswith("  bob: 1 file revision, 2010-01-10 11:00:00 UTC to ")
                   for l in ran3.stderr.splitlines() + ran3.lines):
            problems.append("the author summary does not give the instants in UTC")
        cli.set_maps(authormap=b"ann=Ann\nbob=Bob\n")
        problems2, ran4, _, path = convert(pair, "pair-plain.svndump")
        problems += problems2
        _, authors = svn_dates(path, scratch, "svn-pair-plain")
        if authors != {1: "Ann", 2: "Bob"}:
            problems.append("without zones the digits order them: %s" % authors)
        check("authors' zones order their check-ins by instant", problems, ran)

        problems = []
        for extra, said in [(("--time-zone", "Europe/Berln"), 'Unknown time zone "Europe/Berln"'),
                            ((), "authormap.txt gives the user ann a zone that is not known")]:
            cli.set_maps(authormap=b"ann=Ann\tMars/Olympus\n" if not extra else None)
            ran = cli.run(repo, [1], output=os.path.join(scratch, "refused"), temp=temp,
                          extra=extra)
            if ran.rc != 2 or said not in ran.stderr or any(
                    l.startswith("Listing") for l in ran.lines):
                problems.append("%s: exit %d, %r" % (said, ran.rc, ran.stderr))
        cli.set_maps()
        check("an unknown zone is a usage error before the loading", problems)

        state = os.path.join(scratch, "berlin.state")
        problems, ran, _, _ = convert(repo, "state.svndump", "--time-zone", BERLIN,
                                      "--state", state)
        with open(state, encoding="utf-8") as f:
            if "\ntime-zone\tEurope/Berlin\n" not in f.read():
                problems.append("the state does not record the zone")
        ran = cli.run(repo, [1], output=os.path.join(scratch, "state.svndump"), temp=temp,
                      extra=("--state", state, "--update"))
        if ran.rc != 1 or not any(
                "it was written with --time-zone Europe/Berlin, not UTC" in l for l in ran.lines):
            problems.append("an update without the zone was not refused: exit %d" % ran.rc)
        check("an update with another zone is refused", problems, ran)

        # The dump holds the zone in its dates: continuing it in another zone is refused there.
        ran = cli.run(repo, [1], output=os.path.join(scratch, "berlin.svndump"), temp=temp,
                      extra=("--resume",))
        problems = [] if ran.rc == 1 and any(
            'the file holds "2009-01-15T11:00:00.0Z" where this run writes '
            '"2009-01-15T12:00:00.0Z"' in l for l in ran.lines) else ["not refused"]
        with open(os.path.join(scratch, "berlin.svndump"), "rb") as f:
            if f.read() != berlin:
                problems.append("the refused dump was changed")
        check("a resume in another zone is refused, naming the dates", problems, ran)

        # The preview names the instants the run would write.
        ran = cli.run(repo, [1], temp=temp, verbosity=2,
                      extra=("--dry-run", "--time-zone", BERLIN))
        problems = [] if ran.rc == 0 and any(l.startswith("Revision 1 2009-01-15 11:00:00 UTC ann")
                                             for l in ran.lines) else ["no zoned revision line"]
        check("--dry-run shows the instants in UTC", problems, ran)

    if failures:
        print("%d failed: %s" % (len(failures), ", ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
