#!/usr/bin/env python3
"""The author list's own cycle, as the README tells it: list the authors into authormap.txt
beside the executable, convert. Users whose names an author map line cannot hold ("=", a line
break) and users that the map takes for one (letter case) used to be listed whole and then map
other users: b to c, dev to "lead=dev=lead", bob to Bob's line. A list that cannot be written
used to end with exit 0; --list-authors with --resume used to replace the dump with the list.

    author_list_test.py CLI BINDIR
"""

import json
import os
import re
import sys
import tempfile

import e2elib
from e2elib import SUCCESS

USERS = ["b", "c\nb", "dev", "dev=lead", "Bob", "bob"]


def repository():
    revisions = [{"id": 100 + i, "name": "1.%d" % (i + 1), "author": user, "comments": "c%d" % i,
                  "time": "2010-01-%02dT10:00:00" % (i + 1), "text": "%d\n" % i}
                 for i, user in enumerate(USERS)]
    return {"folders": [{"id": 1, "parent": 0, "name": "P"}],
            "files": [{"id": 10, "parent": 1, "name": "a.txt", "revisions": revisions}]}


def authors_of(path):
    """The svn:author of each revision of a dump, in order."""
    with open(path, "rb") as f:
        data = f.read()
    found = []
    for match in re.finditer(rb"K 10\nsvn:author\nV (\d+)\n", data):
        start = match.end()
        found.append(data[start:start + int(match.group(1))].decode("utf-8"))
    return found


def main():
    cli_path, bin_dir = sys.argv[1], sys.argv[2]
    failures = []

    def check(name, problems, run=None):
        if problems:
            failures.append(name)
            print("FAIL %s" % name)
            for problem in problems:
                print("  " + problem)
            if run is not None:
                print(run.describe())
        else:
            print("ok   %s" % name)

    with tempfile.TemporaryDirectory(prefix="varnel-authors-") as scratch:
        cli = e2elib.Cli(cli_path, bin_dir, scratch)
        repo_dir = os.path.join(scratch, "repository")
        os.makedirs(repo_dir)
        with open(os.path.join(repo_dir, "repository.json"), "w", encoding="utf-8") as f:
            json.dump(repository(), f)
        temp = os.path.join(scratch, "tmp")
        os.makedirs(temp)
        plain = os.path.join(scratch, "plain.svndump")
        mapped = os.path.join(scratch, "mapped.svndump")

        run = cli.run(repo_dir, [1], output=plain, temp=temp)
        check("conversion without a map", [] if run.rc == 0 else ["exit %d" % run.rc], run)
        names = authors_of(plain)

        authormap = os.path.join(cli.folder, "authormap.txt")
        run = cli.run(repo_dir, [1], output=authormap, temp=temp, extra=("--list-authors",))
        problems = [] if run.rc == 0 and run.outcome_lines() == [SUCCESS] else ["exit %d" % run.rc]
        with open(authormap, "rb") as f:
            listed = f.read()
        if listed != b"\xef\xbb\xbfBob=Bob\nb=b\ndev=dev\n":
            problems.append("the list is %r" % listed)
        for text in ('User "c\\nb" is left out of the author list',
                     'User "dev=lead" is left out of the author list',
                     'Users "Bob", "bob" are one name to the author map'):
            if not any(line.startswith(text) for line in run.lines):
                problems.append("no line begins %r" % text)
        check("the list leaves out what a map line cannot name, and says so", problems, run)

        run = cli.run(repo_dir, [1], output=mapped, temp=temp)
        problems = [] if run.rc == 0 else ["exit %d" % run.rc]
        expected = ["Bob" if name == "bob" else name for name in names]
        if authors_of(mapped) != expected:
            problems.append("authors %r, expected %r" % (authors_of(mapped), expected))
        check("the listed map maps every user as before, bob as Bob", problems, run)
        os.remove(authormap)

        with open("/dev/full", "wb") as full:
            run = cli.run(repo_dir, [1], temp=temp, extra=("--list-authors",), stdout=full)
        problems = [] if run.rc == 1 else ["exit %d, expected 1" % run.rc]
        if "cannot write the author list to standard output (No space left on device)" \
                not in run.stderr:
            problems.append("standard error does not say that the list was not written")
        check("--list-authors to a full standard output: exit 1", problems, run)

        with open(plain, "rb") as f:
            before = f.read()
        run = cli.run(repo_dir, [1], output=plain, temp=temp,
                      extra=("--list-authors", "--resume"))
        problems = [] if run.rc == 2 else ["exit %d, expected 2" % run.rc]
        if "cannot be given with --resume" not in run.stderr:
            problems.append("standard error does not name the contradiction")
        with open(plain, "rb") as f:
            if f.read() != before:
                problems.append("the dump was changed")
        check("--list-authors with --resume: a usage error, the dump untouched", problems, run)

    print("author list: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
