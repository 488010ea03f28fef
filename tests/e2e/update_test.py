#!/usr/bin/env python3
"""Keeping a conversion current: a random history H2 is cut at a time into H1; H1 is
converted with --state, then --update appends what H2 adds, and Subversion (svnadmin load
twice) and Git (git fast-import twice with marks) load both outputs.

- Where H2 adds nothing dated before H1's end, the loaded repository equals the one a full
  run over H2 gives: `svnadmin dump` of both the same, the same commits and tags in Git.
- With a late check-in and labels made later at old times, the trunk is H2's newest state
  and every tag holds the trunk its label's time names, as in the full run.
- Each refusal leaves the output and the state file as they were.
- A run killed (SIGKILL) while it writes leaves the old state file and nothing beside it.
- On a small history of its own: what an update learned before (a client CRC that is no
  CRC-32), mappings changed since, the audit of labels converted earlier, a failed audit,
  a state file with CR LF line ends, and the log of late and continuing check-ins.

    update_test.py CLI BINDIR [--seeds N] [--first-seed S] [--seed S]
"""

import copy
import datetime
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

import e2elib
import git_test
import randrepo
import svncheck
import tcmodel

REFUSED = "Cannot update from the state file"
NOTHING_NEW = "Nothing new since the last conversion"


def write_repo(case, repo, folder):
    shutil.rmtree(folder, ignore_errors=True)
    grown = copy.copy(case)
    grown.repo = repo
    grown.write(folder)


def revision_times(repo):
    return sorted({tcmodel.parse_time(r["time"]) for f in repo["files"] for r in f["revisions"]})


def cut(repo, end):
    """H1: the revisions and labels of `repo` up to `end`."""
    h1 = copy.deepcopy(repo)
    for f in h1["files"]:
        f["revisions"] = [r for r in f["revisions"] if tcmodel.parse_time(r["time"]) <= end]
    h1["labels"] = [l for l in h1["labels"] if tcmodel.parse_time(l["time"]) <= end]
    return h1


def stamp(when):
    return when.strftime("%Y-%m-%dT%H:%M:%S")


def mark_new_start(repo, end):
    """The first check-ins after `end` get a comment of their own, so that no new revision
    continues the last converted one."""
    times = [t for t in revision_times(repo) if t > end]
    for f in repo["files"]:
        for r in f["revisions"]:
            if times and tcmodel.parse_time(r["time"]) == times[0]:
                r["comments"] = "the first new check-in"


def grow(repo, end, rng):
    """Adds new labels after the end and at old times, a new folder with a file, and one
    check-in dated before the end for a file whose own revisions are all older."""
    repo = copy.deepcopy(repo)
    times = revision_times(repo)
    folder = {"id": 990001, "parent": repo["folders"][0]["id"], "name": "grown"}
    repo["folders"].append(folder)
    repo["files"].append({"id": 990002, "parent": folder["id"], "name": "new.txt", "revisions": [
        {"id": 990003, "name": "1.1", "author": "newcomer", "comments": "a new file",
         "time": stamp(times[-1] + datetime.timedelta(hours=1)), "text": "new\n"}]})
    repo["labels"].append({"id": 990010, "name": "after-the-end", "comments": "",
                           "time": stamp(times[-1] + datetime.timedelta(hours=2)), "type": 0})
    # Older than every check-in: a label inside a converted revision would split it in a
    # full run, which an update cannot do.
    repo["labels"].append({"id": 990011, "name": "made-later", "comments": "late label",
                           "time": stamp(times[0] - datetime.timedelta(days=1)), "type": 0})
    lasts = [(max(tcmodel.parse_time(r["time"]) for r in f["revisions"]), f)
             for f in repo["files"] if f["revisions"]]
    lasts = [(t, f) for t, f in lasts if t < end - datetime.timedelta(seconds=4)]
    late = None
    if lasts:
        last, f = min(lasts, key=lambda x: x[0])
        late = last + (end - last) / 2
        f["revisions"].append({"id": 990020, "name": "late", "author": "slowclock",
                               "comments": "a late check-in", "time": stamp(late),
                               "text": "late\n"})
    # Labels at old times that the late check-in precedes would name another trunk in the
    # full run: only those before it are made later.
    repo["labels"] = [l for l in repo["labels"] if l["id"] != 990011 or late is None
                      or tcmodel.parse_time(l["time"]) < late]
    return repo


def run(cli, repository, roots, output, extra, case):
    cli.set_maps(case.authormap, case.mimetypes)
    return cli.run(repository, roots, output=output, verbosity=1, extra=extra)


def svn_dump_text(repo):
    out = svncheck.run(["svnadmin", "dump", "--quiet", repo]).stdout
    return b"\n".join(l for l in out.split(b"\n") if not l.startswith(b"UUID: "))


def load_svn(dumps, repo):
    svncheck.load(dumps[0], repo)
    for dump in dumps[1:]:
        with open(dump, "rb") as f:
            loaded = svncheck.run(["svnadmin", "load", "--quiet", repo], stdin=f)
        if loaded.returncode != 0:
            raise svncheck.LoadError(loaded.stderr.decode("utf-8", "replace"))


def load_git(streams, repo):
    git_test.git(["init", "--quiet", "--bare", "-b", "main", repo], cwd=None)
    marks = os.path.join(repo, "varnel.marks")
    for stream in streams:
        with open(stream, "rb") as f:
            done = git_test.git(["fast-import", "--quiet", "--import-marks-if-exists=" + marks,
                                 "--export-marks=" + marks], repo, f.read())
        if done.returncode != 0:
            return "git fast-import refused: %s" % done.stderr.decode()[-1500:]
    checked = git_test.git(["fsck", "--strict", "--no-dangling"], repo)
    if checked.returncode != 0 or checked.stderr.strip():
        return "git fsck --strict: %s" % (checked.stdout + checked.stderr).decode()[-1500:]
    return None


def git_refs(repo):
    return git_test.git(["for-each-ref", "--format=%(objectname) %(refname)"], repo).stdout


def convert_twice(cli, case, h1, h2, work, fmt):
    """H1 with a state, then the update to H2: (problems, outputs, update run)."""
    repository = os.path.join(work, "repository")
    state = os.path.join(work, "state.txt")
    outputs = [os.path.join(work, "first." + fmt), os.path.join(work, "update." + fmt)]
    common = ["--format", fmt, "--state", state]
    write_repo(case, h1, repository)
    first = run(cli, repository, case.roots, outputs[0], common, case)
    if first.rc != 0:
        return ["first run: " + first.describe()], outputs, first
    shutil.copy(state, state + ".first")
    write_repo(case, h2, repository)
    update = run(cli, repository, case.roots, outputs[1], common + ["--update"], case)
    if update.rc != 0:
        return ["update: " + update.describe()], outputs, update
    return [], outputs, update


def full_run(cli, case, h2, work, fmt):
    repository = os.path.join(work, "repository")
    output = os.path.join(work, "full." + fmt)
    write_repo(case, h2, repository)
    done = run(cli, repository, case.roots, output, ["--format", fmt], case)
    return ([] if done.rc == 0 else ["full run: " + done.describe()]), output


def clean_seed(cli, case, h1, h2, work):
    """No new check-in before the end: equal to a full run, in both formats."""
    problems = []
    for fmt in ("svn", "git"):
        found, outputs, _ = convert_twice(cli, case, h1, h2, work, fmt)
        more, full = full_run(cli, case, h2, work, fmt)
        if found or more:
            return found + more
        if fmt == "svn":
            load_svn(outputs, os.path.join(work, "svn-updated"))
            load_svn([full], os.path.join(work, "svn-full"))
            if svn_dump_text(os.path.join(work, "svn-updated")) != \
                    svn_dump_text(os.path.join(work, "svn-full")):
                problems.append("svn: the updated repository differs from a full run's")
        else:
            for repo, streams in (("git-updated", outputs), ("git-full", [full])):
                refused = load_git(streams, os.path.join(work, repo))
                if refused:
                    problems.append("%s: %s" % (repo, refused))
            if not problems and git_refs(os.path.join(work, "git-updated")) != \
                    git_refs(os.path.join(work, "git-full")):
                problems.append("git: the updated repository's refs differ from a full run's")
    return problems


def tag_trunks(revisions):
    """{tag name: the trunk files its copy source holds} of svn_revisions()."""
    return {r["tag"][0]: revisions[r["tag"][1]]["files"] for r in revisions if r["tag"]}


def grown_seed(cli, case, h1, h2, work):
    """A late check-in and labels made later at old times: the trunk and every tag as in
    the full run."""
    found, outputs, update = convert_twice(cli, case, h1, h2, work, "svn")
    more, full = full_run(cli, case, h2, work, "svn")
    if found or more:
        return found + more
    problems = []
    late = [(r["time"], str(f["id"])) for f in h2["files"] for r in f["revisions"]
            if r["id"] == 990020]
    with open(os.path.join(work, "state.txt.first"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    times = [int(line.split("\t")[2]) & 0xFFFFFFFF for line in lines
             if line.startswith("file-revision\t")]
    files = {line.split("\t")[1] for line in lines if line.startswith("file\t")}
    late = [time for time, file_id in late if file_id in files]
    # Said where it is older than a converted check-in below the roots.
    if late and times and tcmodel.pack_dos(tcmodel.parse_time(late[0])) & 0xFFFFFFFF < max(times) and not any(
            "before the last converted check-in" in line for line in update.lines):
        problems.append("the late check-in was not said")
    load_svn(outputs, os.path.join(work, "svn-updated"))
    load_svn([full], os.path.join(work, "svn-full"))
    load_svn(outputs[:1], os.path.join(work, "svn-first"))
    updated, _ = git_test.svn_revisions(os.path.join(work, "svn-updated"))
    whole, _ = git_test.svn_revisions(os.path.join(work, "svn-full"))
    if updated[-1]["files"] != whole[-1]["files"]:
        problems.append("the trunk is not H2's newest state")
    # New tags as the full run has them, earlier ones as the first run wrote them.
    got, expected = tag_trunks(updated), tag_trunks(whole)
    expected.update(tag_trunks(git_test.svn_revisions(os.path.join(work, "svn-first"))[0]))
    if sorted(got) != sorted(expected):
        problems.append("tags %s, expected %s" % (sorted(got), sorted(expected)))
    for name in sorted(set(got) & set(expected)):
        if got[name] != expected[name]:
            problems.append("tag %s holds another trunk than in the full run" % name)
    # Git: both streams load onto one another.
    found, outputs, _ = convert_twice(cli, case, h1, h2, work, "git")
    refused = found or load_git(outputs, os.path.join(work, "git-updated"))
    if refused:
        problems.append("git: %s" % refused)
    return problems


def refusals(cli, scratch):
    """Each refusal on a small history: exit 1 (2 for usage), a level-0 line, the output and
    the state file as they were."""
    problems = []
    case = randrepo.generate(3)
    times = revision_times(case.repo)
    end = times[len(times) // 2]
    h1 = cut(case.repo, end)
    work = os.path.join(scratch, "refusals")
    os.makedirs(work)
    repository = os.path.join(work, "repository")
    state = os.path.join(work, "state.txt")
    output = os.path.join(work, "out.svndump")
    write_repo(case, h1, repository)
    first = run(cli, repository, case.roots, output, ["--state", state], case)
    if first.rc != 0:
        return ["first run: " + first.describe()]
    with open(state, "rb") as f:
        kept_state = f.read()
    if not kept_state.startswith(b"Varnel conversion state 1\n"):
        problems.append("the state file does not begin with its version line")

    def changed_revision(field, value):
        repo = copy.deepcopy(h1)
        for f in repo["files"]:
            if f["revisions"]:
                f["revisions"][0][field] = value
                return repo

    def gone_revision():
        repo = copy.deepcopy(h1)
        for f in repo["files"]:
            if f["revisions"]:
                del f["revisions"][0]
                return repo

    other_root = next(f["id"] for f in h1["folders"] if f["id"] not in case.roots)
    damaged = bytearray(kept_state)
    damaged[len(damaged) // 2] ^= 0x20
    # Whole by its checksum, but with a line that no state holds after its settings: found
    # only once the whole state is read, beside the loading.
    body = kept_state[:kept_state.rindex(b"end\t")] + b"unknown\tline\n"
    odd_line = body + b"end\t%08x\n" % zlib.crc32(body)
    cases = [
        # name, repository, roots, extra, state bytes, exit, expected text
        ("other roots", h1, case.roots + [other_root], [], None, 1, REFUSED),
        ("other max-gap", h1, case.roots, ["--max-gap", "7"], None, 1, REFUSED),
        ("other format", h1, case.roots, ["--format", "git"], None, 1, REFUSED),
        ("changed comment", changed_revision("comments", "rewritten"), case.roots, [], None, 1,
         REFUSED),
        ("changed author", changed_revision("author", "someone else"), case.roots, [], None, 1,
         REFUSED),
        ("gone revision", gone_revision(), case.roots, [], None, 1, REFUSED),
        ("damaged state", h1, case.roots, [], bytes(damaged), 1, "damaged"),
        ("foreign state", h1, case.roots, [], b"SVN-fs-dump-format-version: 2\n", 1,
         "not a state file"),
        ("a line of no known kind", h1, case.roots, [], odd_line, 1, "unknown kind"),
        ("update without state", h1, case.roots, ["--update"], None, 2, "--state FILE"),
        ("update with resume", h1, case.roots, ["--resume"], None, 2, "--resume"),
    ]
    for name, repo, roots, extra, state_bytes, code, text in cases:
        write_repo(case, repo, repository)
        with open(state, "wb") as f:
            f.write(state_bytes if state_bytes is not None else kept_state)
        with open(output, "wb") as f:
            f.write(b"OLD OUTPUT")
        args = list(extra) if name == "update without state" else \
            ["--state", state, "--update", *extra]
        done = run(cli, repository, roots, output, args, case)
        text_seen = text in done.stdout + done.stderr
        with open(output, "rb") as f:
            output_kept = f.read() == b"OLD OUTPUT"
        with open(state, "rb") as f:
            state_kept = f.read() == (state_bytes if state_bytes is not None else kept_state)
        if done.rc != code or not text_seen or not output_kept or not state_kept:
            problems.append("%s: exit %d (expected %d), text %r %s, output %s, state %s" % (
                name, done.rc, code, text, "seen" if text_seen else "missing",
                "kept" if output_kept else "changed", "kept" if state_kept else "changed"))
    usage = run(cli, repository, case.roots, "-", ["--state", state, "--update"], case)
    if usage.rc != 2:
        problems.append("--update with --output -: exit %d, expected 2" % usage.rc)

    # A run that fails while writing leaves the old state: here its output cannot be made.
    grown = copy.deepcopy(case.repo)
    write_repo(case, grown, repository)
    with open(state, "wb") as f:
        f.write(kept_state)
    failing = os.path.join(work, "missing", "out.svndump")
    done = run(cli, repository, case.roots, failing, ["--state", state, "--update"], case)
    with open(state, "rb") as f:
        if done.rc != 1 or f.read() != kept_state or os.path.exists(state + ".new"):
            problems.append("a failed update: exit %d, the state file changed" % done.rc)

    # Not refused: nothing new (a header-only dump), and a converted label moved.
    write_repo(case, h1, repository)
    with open(state, "wb") as f:
        f.write(kept_state)
    state_file = os.stat(state).st_ino
    done = run(cli, repository, case.roots, output, ["--state", state, "--update"], case)
    with open(output, "rb") as f:
        header = f.read()
    if done.rc != 0 or NOTHING_NEW not in done.stdout or b"Revision-number" in header:
        problems.append("nothing new: exit %d, output %r" % (done.rc, header[:80]))
    # The state it would write again as it stands is left in place, not replaced.
    with open(state, "rb") as f:
        if f.read() != kept_state or os.stat(state).st_ino != state_file:
            problems.append("nothing new: the state file was replaced")
    if h1["labels"]:
        moved = copy.deepcopy(h1)
        moved["labels"][0]["time"] = stamp(times[0] - datetime.timedelta(days=3))
        write_repo(case, moved, repository)
        done = run(cli, repository, case.roots, output, ["--state", state, "--update"], case)
        if done.rc != 0 or "stays as converted" not in done.stdout:
            problems.append("moved label: exit %d, %s" % (done.rc, done.describe()))
    return problems


def small_history(count, crc=None):
    """One folder, a.txt with `count` hourly check-ins by amy and b.c with one, and a label
    after the second; `crc`, when given, is what the client reports as every CRC."""
    start = datetime.datetime(2009, 3, 1, 9, 0, 0)
    revisions = [{"id": 100 + i, "name": "1.%d" % (i + 1), "author": "amy",
                  "comments": "change %d" % i, "time": stamp(start + datetime.timedelta(hours=i)),
                  "text": "a %d\n" % i} for i in range(count)]
    repo = {"folders": [{"id": 1, "parent": 0, "name": "P"}],
            "files": [{"id": 10, "parent": 1, "name": "a.txt", "revisions": revisions},
                      {"id": 20, "parent": 1, "name": "b.c", "revisions": [
                          {"id": 200, "name": "1.1", "author": "bob", "comments": "b",
                           "time": stamp(start - datetime.timedelta(hours=1)),
                           "text": "b\n"}]}],
            "labels": [{"id": 50, "name": "L1", "comments": "", "type": 0,
                        "time": stamp(start + datetime.timedelta(hours=1, minutes=30))}]}
    if crc is not None:
        for f in repo["files"]:
            for r in f["revisions"]:
                r["reportedCrc"] = crc
    return repo


def add_revision(repo, file_id, **fields):
    repo = copy.deepcopy(repo)
    for f in repo["files"]:
        if f["id"] == file_id:
            f["revisions"].append(dict(fields))
    return repo


def update_faults(cli, scratch):
    problems = []
    work = os.path.join(scratch, "faults")
    os.makedirs(work)
    repository = os.path.join(work, "repository")
    state = os.path.join(work, "state.txt")
    output = os.path.join(work, "out.svndump")
    audit = os.path.join(work, "audit.tsv")

    def write(repo):
        shutil.rmtree(repository, ignore_errors=True)
        os.makedirs(repository)
        with open(os.path.join(repository, "repository.json"), "w", encoding="utf-8") as out:
            json.dump(repo, out)

    def go(repo, extra, authormap=None, mimetypes=None):
        write(repo)
        cli.set_maps(authormap, mimetypes)
        return cli.run(repository, [1], output=output, verbosity=1,
                       extra=["--state", state, *extra])

    def first(repo, extra=()):
        done = go(repo, list(extra))
        if done.rc != 0:
            problems.append("first run: " + done.describe())
            return None
        with open(state, "rb") as f:
            return f.read()

    def state_now():
        with open(state, "rb") as f:
            return f.read()

    h1 = small_history(6)
    last = tcmodel.parse_time(h1["files"][0]["revisions"][-1]["time"])
    new_check_in = {"id": 300, "name": "1.2", "author": "bob", "comments": "more b",
                    "time": stamp(last + datetime.timedelta(hours=1)), "text": "bb\n"}
    h2 = add_revision(h1, 20, **new_check_in)

    # A client whose CRC is no CRC-32: the first run finds that out, and the update goes on
    # from it instead of taking each difference of its few check-outs for damage.
    odd = small_history(6, crc=12345)
    if first(odd, ["--verify"]) is not None:
        done = go(add_revision(odd, 20, reportedCrc=12345, **new_check_in),
                  ["--update", "--verify"])
        if done.rc != 0 or "its CRC is not a CRC-32" not in done.stdout:
            problems.append("--update --verify, CRC no CRC-32: " + done.describe())

    # Mappings: one changed for a user or extension of a converted revision is refused, one
    # for a new user is taken.
    refusals = [
        ("author map", b"amy=Amy <a@x>\n", None,
         'the author map gives "amy" as "Amy <a@x>" where the conversion used "amy"'),
        ("MIME type map", None, b"txt=text/x-mine\n",
         'the MIME type map gives "txt" as "text/x-mine" where the conversion used ""'),
    ]
    for name, authormap, mimetypes, text in refusals:
        kept = first(h1)
        if kept is None:
            break
        with open(output, "wb") as f:
            f.write(b"OLD OUTPUT")
        done = go(h2, ["--update"], authormap, mimetypes)
        with open(output, "rb") as f:
            output_kept = f.read() == b"OLD OUTPUT"
        if done.rc != 1 or REFUSED not in done.stdout or text not in done.stdout or \
                "convert anew" not in done.stdout or not output_kept or state_now() != kept:
            problems.append("%s changed: %s" % (name, done.describe()))
    if first(h1) is not None:
        newcomer = add_revision(h1, 20, **dict(new_check_in, author="newcomer"))
        done = go(newcomer, ["--update"], b"newcomer=New <n@x>\n")
        if done.rc != 0:
            problems.append("a new user with a mapping: " + done.describe())

    # The audit of an update: the label converted before is "converted earlier" with its tag.
    if first(h1) is not None:
        done = go(h2, ["--update", "--audit", audit])
        with open(audit, encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines()[1:]]
        label = [r for r in rows if r[0] == "label" and r[1] == "50"]
        if done.rc != 0 or not label or label[0][-1] != "converted earlier" or \
                label[0][7] != "L1" or not label[0][8]:
            problems.append("audit of a label converted earlier: %r %s" % (
                label, done.describe()))

    # A failed audit leaves the state as it was: it is written last.
    kept = first(h1)
    if kept is not None:
        done = go(h2, ["--update", "--audit", os.path.join(work, "missing", "audit.tsv")])
        if done.rc != 1 or state_now() != kept or os.path.exists(state + ".new"):
            problems.append("an update whose audit failed: exit %d, state %s" % (
                done.rc, "kept" if state_now() == kept else "changed"))

    # CR LF line ends: named as such, and no control character reaches the log raw.
    kept = first(h1)
    if kept is not None:
        with open(state, "wb") as f:
            f.write(kept.replace(b"\n", b"\r\n"))
        done = go(h2, ["--update"])
        if done.rc != 1 or "CR LF line ends" not in done.stdout or "\r" in done.stdout:
            problems.append("a state with CR LF line ends: %r" % done.stdout[-400:])

    # A check-in dated before its converted predecessor: one line says what the update does.
    if first(h1) is not None:
        earlier = tcmodel.parse_time(h1["files"][0]["revisions"][2]["time"])
        late = add_revision(h1, 10, id=190, name="1.7", author="slowclock", comments="late",
                            time=stamp(earlier), text="late\n")
        done = go(late, ["--update"])
        said = [line for line in done.lines if "(ID 190)" in line]
        if done.rc != 0 or len(said) != 1 or "next new revision" not in said[0]:
            problems.append("late check-in: said %r, %s" % (said, done.describe()))

    # The first new check-in continues the last converted revision: said at level 1.
    if first(h1) is not None:
        last_revision = h1["files"][0]["revisions"][-1]
        continuing = add_revision(h1, 20, **dict(
            new_check_in, author=last_revision["author"], comments=last_revision["comments"],
            time=stamp(last + datetime.timedelta(minutes=1))))
        done = go(continuing, ["--update"])
        said = [line for line in done.lines if "continues revision" in line]
        if done.rc != 0 or len(said) != 1 or "of its own" not in said[0]:
            problems.append("a continuing first check-in: said %r, %s" % (said, done.describe()))
    return problems


def moved_history():
    """P/src/a.c (two check-ins), P/src/b.c, P/doc/readme.txt and P/top.txt, hourly, one
    author and comment each."""
    start = datetime.datetime(2009, 3, 1, 9, 0, 0)

    def check_in(number, hours, text):
        return {"id": number, "name": "1.%d" % (number % 10 + 1), "author": "amy",
                "comments": "change %d" % number,
                "time": stamp(start + datetime.timedelta(hours=hours)), "text": text}
    return {"folders": [{"id": 1, "parent": 0, "name": "P"},
                        {"id": 2, "parent": 1, "name": "src"},
                        {"id": 3, "parent": 1, "name": "doc"}],
            "files": [{"id": 10, "parent": 2, "name": "a.c",
                       "revisions": [check_in(100, 0, "a 1\n"), check_in(101, 3, "a 2\n")]},
                      {"id": 11, "parent": 2, "name": "b.c", "revisions": [check_in(110, 1, "b\n")]},
                      {"id": 12, "parent": 3, "name": "readme.txt",
                       "revisions": [check_in(120, 2, "read me\n")]},
                      {"id": 13, "parent": 1, "name": "top.txt",
                       "revisions": [check_in(130, 4, "top\n")]}],
            "labels": []}


def moved(repo, changes, folders=(), new_files=(), check_ins=()):
    """`repo` with files or folders moved or renamed ({id: {"parent": .., "name": ..}}), new
    folders and files, and new check-ins (file id, text), an hour apart after the last."""
    repo = copy.deepcopy(repo)
    repo["folders"] += [dict(f) for f in folders]
    repo["files"] += [dict(f, revisions=[]) for f in new_files]
    for record in repo["folders"] + repo["files"]:
        record.update(changes.get(record["id"], {}))
    after = revision_times(repo)[-1]
    for i, (file_id, text) in enumerate(check_ins):
        f = next(f for f in repo["files"] if f["id"] == file_id)
        f["revisions"].append({"id": 900 + i, "name": "1.%d" % (len(f["revisions"]) + 1),
                               "author": "bob", "comments": "after the move %d" % i,
                               "time": stamp(after + datetime.timedelta(hours=i + 1)),
                               "text": text})
    return repo


def svn_head_files(repo):
    """{path: (props, text)} of the files of trunk at HEAD."""
    return {path: (props, text) for path, (kind, props, text) in svncheck.snapshot(repo).items()
            if kind == "file" and path.startswith("trunk/")}


def git_head_tree(repo):
    return git_test.git(["rev-parse", "main^{tree}"], repo).stdout.strip()


def convert_chain(cli, case, histories, work, fmt):
    """The first history with a state, then an update to each next one: (problems, outputs,
    the last update)."""
    repository = os.path.join(work, "repository")
    state = os.path.join(work, "state.txt")
    outputs, done = [], None
    for i, history in enumerate(histories):
        outputs.append(os.path.join(work, "run-%d.%s" % (i, fmt)))
        write_repo(case, history, repository)
        done = run(cli, repository, case.roots, outputs[-1],
                   ["--format", fmt, "--state", state] + (["--update"] if i else []), case)
        if done.rc != 0:
            return ["run %d: %s" % (i, done.describe())], outputs, done
    return [], outputs, done


def client_moves(cli, scratch):
    """A file moved or renamed in the client after the first run, with and without a new
    check-in, and a folder renamed: the update moves them (history kept in Subversion), so
    that the files at HEAD are a full run's, and the next update finds nothing new."""
    problems = []
    h1 = moved_history()
    # A space in the old path: the stream's rename must quote it.
    renamed = moved(h1, {13: {"name": "main file.txt"}})
    cases = [
        # name, the histories converted one after another, the last update's moves (old, new)
        # inside the trunk, a log of a revision without author that it writes
        ("a file renamed without a new check-in", [h1, renamed], [("top.txt", "main file.txt")],
         "Moved in Team Coherence: top.txt -> main file.txt"),
        ("a file moved to a new folder, then changed",
         [h1, moved(h1, {12: {"parent": 4}}, folders=[{"id": 4, "parent": 1, "name": "notes"}],
                    check_ins=[(12, "read me again\n")])],
         [("doc/readme.txt", "notes/readme.txt")], None),
        ("a folder renamed, one of its files changed",
         [h1, moved(h1, {2: {"name": "source"}}, check_ins=[(10, "a 3\n")])],
         [("src/a.c", "source/a.c"), ("src/b.c", "source/b.c")],
         "Moved in Team Coherence: src/b.c -> source/b.c"),
        ("a file renamed and changed, a new file at its old path first",
         [h1, moved(h1, {11: {"name": "c.c"}}, new_files=[{"id": 14, "parent": 2, "name": "b.c"}],
                    check_ins=[(14, "new b\n"), (11, "c\n")])],
         [("src/b.c", "src/c.c")], "Moved in Team Coherence: src/b.c -> src/c.c"),
        ("a file moved by a second update",
         [h1, renamed, moved(renamed, {13: {"parent": 3}})],
         [("main file.txt", "doc/main file.txt")],
         "Moved in Team Coherence: main file.txt -> doc/main file.txt"),
    ]
    for index, (name, histories, moves, log) in enumerate(cases):
        work = os.path.join(scratch, "moves-%d" % index)
        case = randrepo.Case(index)
        case.roots = [1]
        for fmt in ("svn", "git"):
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            found, outputs, update = convert_chain(cli, case, histories, work, fmt)
            more, full = full_run(cli, case, histories[-1], work, fmt)
            if found or more:
                problems += ["%s, %s: %s" % (name, fmt, p) for p in found + more]
                continue
            said = [line for line in update.lines if line.startswith("Moving ")]
            if len(said) != len(moves):
                problems.append("%s, %s: said %r for the moves %r" % (name, fmt, said, moves))
            if fmt == "svn":
                updated, whole = os.path.join(work, "svn-updated"), os.path.join(work, "svn-full")
                load_svn(outputs, updated)
                load_svn([full], whole)
                got, expected = svn_head_files(updated), svn_head_files(whole)
                if got != expected:
                    problems.append("%s, svn: HEAD holds %s, a full run %s" % (
                        name, sorted(got), sorted(expected)))
                records = svncheck.read_dump_records(
                    svncheck.run(["svnadmin", "dump", "--quiet", updated]).stdout)
                copies = {(h.get("Node-copyfrom-path"), h.get("Node-path")) for h, _, _ in records}
                for old, new in moves:
                    if ("trunk/" + old, "trunk/" + new) not in copies:
                        problems.append("%s, svn: trunk/%s is no copy of trunk/%s" % (
                            name, new, old))
                logs = [(p.get("svn:log"), "svn:author" in p) for h, p, _ in records
                        if "Revision-number" in h]
                if log is not None and (log, False) not in logs:
                    problems.append("%s, svn: no revision without author logged %r: %r" % (
                        name, log, logs))
            else:
                updated, whole = os.path.join(work, "git-updated"), os.path.join(work, "git-full")
                refused = [load_git(streams, repo)
                           for repo, streams in ((updated, outputs), (whole, [full]))]
                problems += ["%s, git: %s" % (name, r) for r in refused if r]
                if not any(refused) and git_head_tree(updated) != git_head_tree(whole):
                    problems.append("%s, git: the tree at main is not a full run's" % name)
                messages = git_test.git(["log", "--format=%an|%B", "main"], updated).stdout
                if log is not None and ("(no author)|" + log + "\n").encode() not in messages:
                    problems.append("%s, git: no commit by (no author) with %r" % (name, log))
            again = run(cli, os.path.join(work, "repository"), case.roots,
                        os.path.join(work, "again." + fmt),
                        ["--format", fmt, "--state", os.path.join(work, "state.txt"),
                         "--update"], case)
            if again.rc != 0 or NOTHING_NEW not in again.stdout or \
                    any(line.startswith("Moving ") for line in again.lines):
                problems.append("%s, %s: the next update: %s" % (name, fmt, again.describe()))
    return problems


def with_long_tail(repo, parent, count, size):
    """`repo` with `count` check-ins of `size` bytes each after its end, in a new folder
    under `parent`: enough work that a run can be stopped halfway."""
    repo = copy.deepcopy(repo)
    after = revision_times(repo)[-1]
    folder = {"id": 980001, "parent": parent, "name": "tail"}
    repo["folders"].append(folder)
    revisions = [{"id": 980100 + i, "name": "1.%d" % (i + 1), "author": "tail%d" % (i % 2),
                  "comments": "tail %d" % i,
                  "time": stamp(after + datetime.timedelta(minutes=10 * (i + 1))),
                  "text": ("tail %d " % i).ljust(size, "x") + "\n"} for i in range(count)]
    repo["files"].append({"id": 980002, "parent": folder["id"], "name": "tail.txt",
                          "revisions": revisions})
    return repo


def killed_runs(cli, scratch):
    """A run killed while it writes its output leaves the old state file byte for byte and
    no temporary state beside it: both an update and a full run over an existing state."""
    problems = []
    case = randrepo.generate(5)
    work = os.path.join(scratch, "killed")
    os.makedirs(work)
    repository = os.path.join(work, "repository")
    state = os.path.join(work, "state.txt")
    output = os.path.join(work, "out.svndump")
    write_repo(case, case.repo, repository)
    first = run(cli, repository, case.roots, output, ["--state", state], case)
    if first.rc != 0:
        return ["first run: " + first.describe()]
    with open(state, "rb") as f:
        kept_state = f.read()
    for name, extra in (("update", ["--state", state, "--update"]),
                        ("full run", ["--state", state])):
        count, size, stopped = 200, 256 * 1024, None
        # Grown until the run is still going when the output has passed its first megabyte.
        while stopped is None and count <= 6400:
            tail = with_long_tail(case.repo, case.roots[0], count, size)
            write_repo(case, tail, repository)
            with open(state, "wb") as f:
                f.write(kept_state)
            if os.path.exists(output):
                os.remove(output)
            cli.set_maps(case.authormap, case.mimetypes)
            started = cli.start(repository, case.roots, output=output, verbosity=0,
                                extra=extra, stdout=subprocess.DEVNULL)
            while started.process.poll() is None:
                if os.path.exists(output) and os.path.getsize(output) > 1024 * 1024:
                    started.process.send_signal(signal.SIGKILL)
                    stopped = started
                    break
                time.sleep(0.005)
            started.finish()
            count *= 2
        if stopped is None:
            problems.append("%s: every run ended before it could be killed" % name)
            continue
        if stopped.process.returncode != -signal.SIGKILL:
            problems.append("%s: ended with %s, not by SIGKILL" % (
                name, stopped.process.returncode))
        with open(state, "rb") as f:
            if f.read() != kept_state:
                problems.append("%s: the killed run changed the state file" % name)
        if os.path.exists(state + ".new"):
            problems.append("%s: the killed run left %s.new" % (name, state))
    return problems


def write_fake_loader(folder, program, fails_on):
    """A `program` on PATH that fails (exit 1, a line on standard error) when its arguments hold
    `fails_on`, after reading its input, and is the real one otherwise: a loader that goes
    wrong once its input has come."""
    os.makedirs(folder, exist_ok=True)
    real = shutil.which(program)
    path = os.path.join(folder, program)
    with open(path, "w") as out:
        out.write("#!/bin/sh\ncase \"$*\" in *%s*) cat >/dev/null; echo \"%s: disk full\" >&2; "
                  "exit 1;; esac\nexec %s \"$@\"\n" % (fails_on, program, real))
    os.chmod(path, 0o755)


def into_loop(cli, scratch):
    """The update loop straight into a repository: a round whose loader fails leaves the state
    as it was, and the next good round brings every revision in, as one full run into a new
    repository would, in both formats. The repository's path holds spaces, quotes and "&",
    which no shell sees. Two updates at once: the second is refused. An update whose
    repository does not hold what the state says last went in is refused."""
    problems = []
    for fmt, loader, step in (("svn", "svnadmin", "load"), ("git", "git", "fast-import")):
        work = os.path.join(scratch, "into-" + fmt)
        repository = os.path.join(work, "repository")
        target = os.path.join(work, "the repo & 'its' \"copy\"")
        state = os.path.join(work, "state.txt")
        fake = os.path.join(work, "fake-bin")
        write_fake_loader(fake, loader, step)
        failing_path = {"PATH": fake + os.pathsep + os.environ["PATH"]}

        def go(repo, into, extra=(), env=None):
            shutil.rmtree(repository, ignore_errors=True)
            os.makedirs(repository)
            with open(os.path.join(repository, "repository.json"), "w", encoding="utf-8") as out:
                json.dump(repo, out)
            return cli.run(repository, [1], verbosity=1, env=env,
                           extra=["--format", fmt, "--into", into, *extra])

        h1 = small_history(4)
        last = tcmodel.parse_time(h1["files"][0]["revisions"][-1]["time"])
        h2 = add_revision(h1, 20, id=300, name="1.2", author="bob", comments="more b",
                          time=stamp(last + datetime.timedelta(hours=1)), text="bb\n")
        h3 = add_revision(h2, 10, id=301, name="1.9", author="amy", comments="again",
                          time=stamp(last + datetime.timedelta(hours=2)), text="a again\n")
        first = go(h1, target, ["--state", state])
        if first.rc != 0:
            problems.append("%s: first run into a new repository: %s" % (fmt, first.describe()))
            continue
        with open(state, "rb") as f:
            kept = f.read()
        failed = go(h2, target, ["--state", state, "--update"], env=failing_path)
        said = any(line == "%s %s: %s: disk full" % (loader, step, loader) for line in failed.lines)
        with open(state, "rb") as f:
            unchanged = f.read() == kept
        if failed.rc != 1 or not said or not unchanged:
            problems.append("%s: a failed load: exit %d, its line said %s, state unchanged %s: %s" % (
                fmt, failed.rc, said, unchanged, failed.describe()))
        good = go(h3, target, ["--state", state, "--update"])
        if good.rc != 0:
            problems.append("%s: the round after the failed one: %s" % (fmt, good.describe()))
        full = os.path.join(work, "full")
        whole = go(h3, full)
        if whole.rc != 0:
            problems.append("%s: the full run: %s" % (fmt, whole.describe()))
        elif fmt == "svn" and svn_dump_text(target) != svn_dump_text(full):
            problems.append("svn: the updated repository differs from the full run's")
        elif fmt == "git" and git_refs(target) != git_refs(full):
            problems.append("git: the updated repository's refs differ from the full run's: %r %r"
                            % (git_refs(target), git_refs(full)))
        # Loaded twice: the state of before the good round names a head the repository is past.
        with open(state, "wb") as f:
            f.write(kept)
        twice = go(h3, target, ["--state", state, "--update"])
        if twice.rc != 1 or not any("was something committed into it" in line
                                    for line in twice.lines):
            problems.append("%s: an update whose repository is ahead of its state: %s" % (
                fmt, twice.describe()))
        again = go(h1, os.path.join(work, "missing"), ["--state", state, "--update"])
        if again.rc != 1 or not any("does not exist" in line for line in again.lines):
            problems.append("%s: an update into no repository: %s" % (fmt, again.describe()))
        taken = go(h1, full)
        if taken.rc != 1 or not any("is not empty" in line for line in taken.lines):
            problems.append("%s: a first run into a repository that is not empty: %s" % (
                fmt, taken.describe()))
    return problems


def concurrent_updates(cli, scratch):
    """Two updates from one state file at once once both wrote the same revisions; the second
    is refused while the first holds the state."""
    work = os.path.join(scratch, "concurrent")
    repository = os.path.join(work, "repository")
    os.makedirs(repository)
    state = os.path.join(work, "state.txt")
    repo = small_history(3)
    with open(os.path.join(repository, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)
    done = cli.run(repository, [1], output=os.path.join(work, "first.svndump"),
                   extra=["--state", state])
    if done.rc != 0:
        return ["first run: " + done.describe()]
    last = tcmodel.parse_time(repo["files"][0]["revisions"][-1]["time"])
    repo = add_revision(repo, 20, id=300, name="1.2", author="bob", comments="more b",
                        time=stamp(last + datetime.timedelta(hours=1)), text="bb\n")
    repo["latencyMs"] = {"checkOut": 3000}
    with open(os.path.join(repository, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)
    slow = cli.start(repository, [1], output=os.path.join(work, "a.svndump"),
                     extra=["--state", state, "--update"])
    time.sleep(1)
    second = cli.run(repository, [1], output=os.path.join(work, "b.svndump"),
                     extra=["--state", state, "--update"])
    first = slow.finish()
    problems = []
    if first.rc != 0:
        problems.append("the first update: " + first.describe())
    if second.rc != 1 or not any("in use by another run" in line for line in second.lines):
        problems.append("the second update at the same time: " + second.describe())
    return problems


def main():
    parser = e2elib.seed_parser(6)
    args = parser.parse_args()
    failed = []
    with tempfile.TemporaryDirectory(prefix="varnel-update-") as scratch:
        cli = e2elib.Cli(args.cli, args.bin_dir, scratch)
        problems = refusals(cli, scratch)
        if problems:
            failed.append("refusals")
            print("FAIL refusals\n  " + "\n  ".join(problems))
        problems = update_faults(cli, scratch)
        if problems:
            failed.append("update faults")
            print("FAIL update faults\n  " + "\n  ".join(problems))
        for name, check in (("into", into_loop), ("concurrent updates", concurrent_updates),
                            ("client moves", client_moves)):
            problems = check(cli, scratch)
            if problems:
                failed.append(name)
                print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
        problems = killed_runs(cli, scratch)
        if problems:
            failed.append("killed runs")
            print("FAIL killed runs\n  " + "\n  ".join(problems))
        for seed in e2elib.chosen_seeds(args):
            case = randrepo.generate(seed)
            times = revision_times(case.repo)
            if len(times) < 4:
                continue
            end = times[len(times) * 2 // 3 - 1]
            work = os.path.join(scratch, "seed-%d" % seed)
            problems = []
            for variant in ("clean", "grown"):
                shutil.rmtree(work, ignore_errors=True)
                os.makedirs(work)
                h2 = copy.deepcopy(case.repo)
                mark_new_start(h2, end)
                h1 = cut(h2, end)
                try:
                    if variant == "clean":
                        problems += clean_seed(cli, case, h1, h2, work)
                    else:
                        h2 = grow(h2, end, case.rng)
                        h1 = cut(h2, end)
                        h1["labels"] = [l for l in h1["labels"] if l["id"] != 990011]
                        h1["files"] = [f for f in h1["files"] if f["id"] != 990002]
                        for f in h1["files"]:
                            f["revisions"] = [r for r in f["revisions"] if r["id"] != 990020]
                        problems += ["grown: " + p for p in grown_seed(cli, case, h1, h2, work)]
                except svncheck.LoadError as e:
                    problems.append("%s: svnadmin load: %s" % (variant, e))
            if problems:
                failed.append(seed)
                print("FAIL seed %d\n  %s" % (seed, "\n  ".join(problems[:10])))
    print("update: %d failed %s" % (len(failed), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
