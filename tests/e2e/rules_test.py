#!/usr/bin/env python3
"""Rules files (--rules) and the dry run (--dry-run), judged by svnadmin load and by git
fast-import with git fsck --strict, on a small history of two products:

- excluded files appear in no revision and no tag, and the revisions that held only them
  do not exist: the rest is the history of the same repository without them;
- excluded labels make no tag;
- moved files hold at every revision what their own paths hold in the run without rules,
  with --root-folders too, and files that a move brings to one path are said to meet;
- the Git stream of a rules run is the dump's history, commit for revision;
- a dry run's plan is the real run's revisions and tags, number by number, and its audit is
  the real run's with "planned" in place of "written";
- an update under other rules is refused, naming the first line that differs; without
  --rules the state file has no rules line;
- a rules file that cannot be used is a usage error before anything is loaded.

    rules_test.py CLI BINDIR
"""

import json
import os
import re
import sys
import tempfile

import e2elib
import git_test
import svncheck

SHOP, TOOLS = 1, 2


def revision(rid, name, author, comments, time, text):
    return {"id": rid, "name": name, "author": author, "comments": comments, "time": time,
            "text": text}


def repository():
    """Shop (src/, src/lib/, bin/ of build output, a README at its top) and Tools (util/),
    whose check-ins interleave; the build output is checked in on its own, and with the
    sources once."""
    folders = [
        {"id": SHOP, "parent": 0, "name": "Shop"},
        {"id": 11, "parent": SHOP, "name": "src"},
        {"id": 12, "parent": 11, "name": "lib"},
        {"id": 13, "parent": SHOP, "name": "bin"},
        {"id": TOOLS, "parent": 0, "name": "Tools"},
        {"id": 21, "parent": TOOLS, "name": "util"},
    ]
    files = [
        {"id": 101, "parent": SHOP, "name": "README.txt", "revisions": [
            revision(1001, "1.1", "ann", "start", "2009-01-01T10:00:00", "readme 1\n"),
            revision(1002, "1.2", "ann", "release 1", "2009-01-05T10:00:00", "readme 2\n")]},
        {"id": 102, "parent": 11, "name": "main.c", "revisions": [
            revision(1011, "1.1", "ann", "start", "2009-01-01T10:00:00", "main 1\n"),
            revision(1012, "1.2", "bob", "build and fix", "2009-01-03T10:00:00", "main 2\n"),
            revision(1013, "1.3", "ann", "release 1", "2009-01-05T10:00:00", "main 3\n")]},
        {"id": 103, "parent": 12, "name": "util.c", "revisions": [
            revision(1021, "1.1", "bob", "library", "2009-01-02T10:00:00", "lib 1\n")]},
        {"id": 104, "parent": 13, "name": "setup.exe", "revisions": [
            revision(1031, "1.1", "ci", "nightly build", "2009-01-02T12:00:00", "MZ 1"),
            revision(1032, "1.2", "bob", "build and fix", "2009-01-03T10:00:00", "MZ 2"),
            revision(1033, "1.3", "ci", "nightly build", "2009-01-04T12:00:00", "MZ 3")]},
        {"id": 105, "parent": 13, "name": "main.obj", "revisions": [
            revision(1041, "1.1", "ci", "nightly build", "2009-01-02T12:00:00", "OBJ 1")]},
        {"id": 201, "parent": 21, "name": "util.c", "revisions": [
            revision(2011, "1.1", "cy", "tools", "2009-01-02T11:00:00", "tool 1\n"),
            revision(2012, "1.2", "cy", "tools again", "2009-01-04T11:00:00", "tool 2\n")]},
        {"id": 202, "parent": 21, "name": "NOTES.txt", "revisions": [
            revision(2021, "1.1", "cy", "notes", "2009-01-06T11:00:00", "notes\n")]},
    ]
    labels = [
        {"id": 1, "name": "V1", "time": "2009-01-03T11:00:00"},
        {"id": 2, "name": "nightly-2009-01-04", "time": "2009-01-04T12:30:00"},
        {"id": 3, "name": "V2", "time": "2009-01-05T11:00:00"},
    ]
    return {"folders": folders, "files": files, "labels": labels}


class Case:
    def __init__(self, cli, scratch):
        self.cli = cli
        self.scratch = scratch
        self.repo = os.path.join(scratch, "repository")
        os.makedirs(self.repo)
        with open(os.path.join(self.repo, "repository.json"), "w") as out:
            json.dump(repository(), out)
        self.problems = []
        self.count = 0

    def path(self, name):
        return os.path.join(self.scratch, name)

    def rules(self, text):
        self.count += 1
        path = self.path("rules-%d.txt" % self.count)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path

    def run(self, name, extra, roots=(SHOP, TOOLS), verbosity=1, want=0):
        output = self.path(name)
        result = self.cli.run(self.repo, roots, output=output, temp=self.scratch,
                              verbosity=verbosity, extra=extra)
        if result.rc != want:
            self.problems.append("%s: exit %d, expected %d\n%s" % (name, result.rc, want,
                                                                   result.describe()))
        return output, result

    def svn(self, name, extra=(), roots=(SHOP, TOOLS)):
        """The revisions (git_test.svn_revisions) of the run's dump as svnadmin loads it."""
        dump, result = self.run(name, extra, roots)
        repo = self.path(name + ".repo")
        try:
            svncheck.load(dump, repo)
        except svncheck.LoadError as e:
            self.problems.append("%s: svnadmin load refused the dump: %s" % (name, e))
            return [], result
        return git_test.svn_revisions(repo)[0], result

    def check(self, condition, text):
        if not condition:
            self.problems.append(text)


def logs(revisions):
    return [r["props"].get("svn:log", "") for r in revisions[1:] if r["tag"] is None]


def tags(revisions):
    return {r["tag"][0] for r in revisions if r["tag"]}


def check_exclusion(case):
    plain, _ = case.svn("plain.svndump")
    rules = case.rules("# build output out, nightly labels out\n"
                       "exclude $/Shop/bin/\n"
                       "exclude-label nightly-*\n")
    ruled, result = case.svn("excluded.svndump", ["--rules", rules])
    for number, r in enumerate(ruled):
        held = [p for p in r["files"] if p.startswith("bin/")]
        case.check(not held, "r%d holds the excluded %s" % (number, held))
    case.check("nightly build" not in logs(ruled),
               "a revision of the excluded files alone exists: %s" % logs(ruled))
    # The history without them: every other revision, in the same order.
    case.check(logs(ruled) == [l for l in logs(plain) if l != "nightly build"],
               "revisions %s, expected those of %s without the nightly builds" % (
                   logs(ruled), logs(plain)))
    case.check(tags(ruled) == {"V1", "V2"}, "tags %s, expected V1 and V2" % tags(ruled))
    case.check(tags(plain) == {"V1", "V2", "nightly-2009-01-04"}, "plain tags %s" % tags(plain))
    case.check(any("The rules leave out 4 file revisions of 2 files and 1 labels" in line
                   for line in result.lines), "no level-1 line of what was left out")


def moved_back(files, moves):
    """`files` of a moved run at the paths the run without rules gives them."""
    back = {}
    for path, data in files.items():
        for to, own in moves:
            if path.startswith(to):
                path = own + path[len(to):]
                break
        back[path] = data
    return back


def check_moves(case):
    """The same revisions, each file at every revision holding what its own path holds; with
    --root-folders a move still names the path in the trunk (the roots' folders are "1", "2")."""
    rules = case.rules("move $/Shop/src/ -> code/\nmove $/Tools/util/ -> tools/util/\n")
    for flags, moves in (
            ((), (("code/", "src/"), ("tools/util/", "util/"))),
            (("--root-folders",), (("code/", "1/src/"), ("tools/util/", "2/util/")))):
        name = "moved%s.svndump" % "".join(flags)
        plain, _ = case.svn("plain%s.svndump" % "".join(flags), list(flags))
        moved, _ = case.svn(name, ["--rules", rules, *flags])
        case.check(len(moved) == len(plain), "%s: %d revisions, expected %d" % (
            name, len(moved), len(plain)))
        for number, (m, p) in enumerate(zip(moved, plain)):
            case.check(moved_back(m["files"], moves) == p["files"],
                       "%s: r%d holds %s, the run without rules %s" % (
                           name, number, sorted(m["files"]), sorted(p["files"])))
            case.check(m["tag"] == p["tag"], "%s: r%d tag %s, expected %s" % (
                name, number, m["tag"], p["tag"]))
        case.check(any(p.startswith("code/lib/") for p in moved[-1]["files"]),
                   "%s: the folders below a move's folder are not below its target" % name)


def check_meeting(case):
    """Two files moved to one path meet there as files of two roots do."""
    rules = case.rules("move $/Shop/src/lib/ -> common/\nmove $/Tools/util/ -> common/\n")
    moved, result = case.svn("meeting.svndump", ["--rules", rules])
    case.check(any(re.match(r'Files (103, 201|201, 103) meet at "trunk/common/util.c"', line)
                   for line in result.lines), "the meeting of 103 and 201 is not said")
    case.check(moved and moved[-1]["files"].get("common/util.c") == b"tool 2\n",
               "common/util.c does not hold the last check-in there")


def check_git(case):
    """Both formats follow the rules alike: the stream is the dump's history."""
    rules = case.rules("exclude *.exe\nexclude bin/\nmove $/Shop/src/ -> /\n"
                       "exclude-label nightly-*\n")
    svn, _ = case.svn("both.svndump", ["--rules", rules])
    stream, _ = case.run("both.fast-import", ["--rules", rules, "--format", "git"])
    problems, marks = git_test.import_stream(stream, case.path("both.git"))
    problems = problems or git_test.compare(svn, marks, case.path("both.git"))
    case.problems += ["git: " + p for p in problems]
    case.check(svn and "main.c" in svn[-1]["files"], "src/ was not moved to the top")


PLAN_REVISION = re.compile(r"Revision (\d+) (\S+ \S+) (.*), (\d+) file revisions: (.*)$")
PLAN_TAG = re.compile(r'Tag (\d+) "(.*)" copies revision (\d+)$')


def audit_rows(path):
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f][1:]
    # The columns that a check-out fills are a real run's alone.
    return [row[:12] + [row[14]] for row in rows]


def check_dry_run(case):
    rules = case.rules("exclude bin/\nmove $/Shop/src/ -> code/\nexclude-label nightly-*\n")
    svn, _ = case.svn("real.svndump", ["--rules", rules, "--audit", case.path("real.tsv")])
    output, dry = case.run("dry.svndump", ["--rules", rules, "--dry-run", "--audit",
                                           case.path("dry.tsv")], verbosity=2)
    case.check(not os.path.exists(output), "the dry run wrote its output")
    case.check(not any(line.startswith("Writing SVN Revision") for line in dry.lines),
               "the dry run wrote revisions")
    plan = {}
    for line in dry.lines:
        if PLAN_REVISION.match(line):
            m = PLAN_REVISION.match(line)
            plan[int(m.group(1))] = ("group", m.group(3), int(m.group(4)), m.group(5))
        elif PLAN_TAG.match(line):
            m = PLAN_TAG.match(line)
            plan[int(m.group(1))] = ("tag", m.group(2), int(m.group(3)))
    wanted = {}
    for number, r in enumerate(svn[1:], 1):
        if r["tag"]:
            wanted[number] = ("tag", r["tag"][0], r["tag"][1])
        else:
            changed = [p for p in r["files"] if r["files"][p] is not svn[number - 1]["files"].get(p)]
            wanted[number] = ("group", r["props"]["svn:author"], len(changed),
                              r["props"]["svn:log"].split("\n")[0])
    case.check(plan == wanted, "the dry run's plan %s, the real run's %s" % (plan, wanted))
    real_rows = [[c.replace("written", "planned") if i == 12 else c for i, c in enumerate(row)]
                 for row in audit_rows(case.path("real.tsv"))]
    dry_rows = audit_rows(case.path("dry.tsv"))
    case.check(dry_rows == real_rows, "the dry run's audit %s, the real run's %s" % (
        dry_rows, real_rows))
    left = [row for row in dry_rows if row[12].startswith("left out")]
    case.check(len(left) == 5 and {row[12] for row in left} == {"left out by rule 1",
                                                                  "left out by rule 3"},
               "rows left out %s" % left)
    summary = [line for line in dry.lines if line.startswith("Dry run: the plan holds")]
    case.check(summary and "the rules leave out 4 file revisions (rule 1: 4) and 1 labels "
               "(rule 3: 1)" in summary[0], "the dry run's summary %s" % summary)


def check_audit_columns(case):
    """Every row of the audit has the header's columns, whatever options add some: the rows of
    revisions left out by a rule once lacked the UTC column of --time-zone and the stored ones
    of --text-eol."""
    rules = case.rules("exclude bin/\nexclude-label nightly-*\n")
    for number, extra in enumerate((["--time-zone", "Europe/Berlin"], ["--text-eol"],
                                    ["--time-zone", "Europe/Berlin", "--text-eol"])):
        audit = case.path("columns.tsv")
        case.svn("columns-%d.svndump" % number, ["--rules", rules, "--audit", audit, *extra])
        with open(audit, encoding="utf-8") as f:
            widths = {len(line.rstrip("\n").split("\t")) for line in f}
        case.check(len(widths) == 1, "with %s the audit's rows have %s columns" % (extra, widths))


def check_update(case):
    state = case.path("ruled.state")
    first = case.rules("exclude bin/\nexclude-label nightly-*\n")
    case.run("first.svndump", ["--rules", first, "--state", state])
    with open(state, "rb") as f:
        before = f.read()
    case.check(b"\nrules\texclude bin/%0Aexclude-label nightly-*%0A\n" in before,
               "the state file does not hold the rules")
    other = case.rules("exclude bin/\nexclude-label *\n")
    for name, extra, said in (
            ("other-rules", ["--rules", other],
             'line 2 was "exclude-label nightly-*", now "exclude-label *"'),
            ("no-rules", [], "it was written with --rules")):
        output, result = case.run(name + ".svndump", [*extra, "--state", state, "--update"],
                                  want=1)
        case.check(any("Cannot update from the state file" in line and said in line
                       for line in result.lines), "%s: the refusal does not say %r\n%s" % (
                           name, said, result.describe()))
        case.check(not any(line.startswith("Listing revisions") for line in result.lines),
                   "%s: refused only after the loading" % name)
        case.check(not os.path.exists(output), "%s: the output was written" % name)
        with open(state, "rb") as f:
            case.check(f.read() == before, "%s: the state file changed" % name)
    # The same rules: an update that finds nothing new.
    _, same = case.run("same.svndump", ["--rules", first, "--state", state, "--update"])
    case.check(any("Nothing new since the last conversion" in line for line in same.lines),
               "an update under the same rules found something new")
    plain_state = case.path("plain.state")
    case.run("plain-state.svndump", ["--state", plain_state])
    with open(plain_state, "rb") as f:
        case.check(b"\nrules\t" not in f.read(), "a state without rules has a rules line")


def check_refusals(case):
    for text, said in (
            ("exclude bin/\nmove $/Shop/src -> /top\n", ":2: the target \"/top\" of a move"),
            ("\xff\n", ":1: the line is not UTF-8 text")):
        path = case.path("bad-%d.txt" % case.count)
        case.count += 1
        with open(path, "wb") as out:
            out.write(text.encode("latin-1") if "\xff" in text else text.encode())
        output, result = case.run("refused.svndump", ["--rules", path], want=2)
        case.check((path + said) in result.stderr, "the refusal %r does not name %r" % (
            result.stderr, path + said))
        case.check(not any(line.startswith("Listing") for line in result.lines),
                   "a refused rules file was read after the loading")
    missing = case.path("missing-rules.txt")
    _, result = case.run("missing.svndump", ["--rules", missing], want=2)
    case.check(missing in result.stderr, "a missing rules file is not named: %r" % result.stderr)


def main():
    cli_path, bin_dir = sys.argv[1], sys.argv[2]
    problems = []
    for check in (check_exclusion, check_moves, check_meeting, check_git, check_dry_run,
                  check_audit_columns, check_update, check_refusals):
        with tempfile.TemporaryDirectory(prefix="varnel-rules-") as scratch:
            case = Case(e2elib.Cli(cli_path, bin_dir, scratch), scratch)
            check(case)
            problems += ["%s: %s" % (check.__name__, p) for p in case.problems]
    for problem in problems:
        print(problem)
    print("%s: %d problems" % ("FAIL" if problems else "PASS", len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
