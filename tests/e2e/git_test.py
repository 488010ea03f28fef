#!/usr/bin/env python3
"""Git judges the fast-import stream. Each random history is converted twice with the same
options, to a dump and to a stream; Subversion loads the dump, `git fast-import` the stream
into a fresh bare repository, and `git fsck --strict` checks what it made. Every commit
(found by its mark, the revision's number) must hold the tree of that revision's trunk,
its author, date and message; every tag must point at the commit whose trunk the
Subversion tag copies. Then: a cut stream is refused, the stream on standard output is the
file's bytes with the log on standard error, and a reader that goes away fails the run.

    git_test.py CLI BINDIR [--seeds N] [--first-seed S] [--seed S]
"""

import base64
import calendar
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

import e2elib
import randrepo
import svncheck

# The tagger is git's committer where set; the test wants the default.
NO_COMMITTER = {"GIT_COMMITTER_NAME": None, "GIT_COMMITTER_EMAIL": None}


def git(args, cwd, stdin=None):
    return subprocess.run(["git", *args], cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)


def import_stream(stream, repo):
    """A new bare repository with the stream imported: (problems, marks {number: sha})."""
    git(["init", "--quiet", "--bare", "-b", "main", repo], cwd=None)
    marks_file = os.path.join(repo, "varnel.marks")
    with open(stream, "rb") as f:
        imported = git(["fast-import", "--quiet", "--export-marks=" + marks_file], repo, f.read())
    if imported.returncode != 0:
        return ["git fast-import refused the stream: %s" % imported.stderr.decode()[-2000:]], {}
    checked = git(["fsck", "--strict", "--no-dangling"], repo)
    if checked.returncode != 0 or checked.stderr.strip():
        return ["git fsck --strict: %s" % (checked.stdout + checked.stderr).decode()[-2000:]], {}
    marks = {}
    with open(marks_file) as f:
        for line in f:
            mark, sha = line.split()
            marks[int(mark[1:])] = sha
    return [], marks


def svn_revisions(repo):
    """Per revision of the loaded repository: props, the trunk's files {path: bytes} as they
    stand after it, and, for a tag revision, (tag name, copy-from revision)."""
    out = svncheck.run(["svnadmin", "dump", "--quiet", repo])
    if out.returncode != 0:
        raise svncheck.LoadError(out.stderr.decode())
    revisions = []
    files = {}
    folders = set()
    for headers, props, text in svncheck.read_dump_records(out.stdout):
        if "Revision-number" in headers:
            revisions.append({"props": props, "files": files, "tag": None})
            continue
        path = headers.get("Node-path", "")
        if path.startswith("tags/") and "Node-copyfrom-rev" in headers:
            revisions[-1]["tag"] = (path[len("tags/"):], int(headers["Node-copyfrom-rev"]))
        elif path.startswith("trunk/") and headers.get("Node-kind") == "dir":
            folders.add(path[len("trunk/"):])
        elif path.startswith("trunk/") and headers.get("Node-kind") == "file":
            if "Text-content-length" in headers or headers.get("Node-action") == "add":
                files = dict(files)
                files[path[len("trunk/"):]] = text
                revisions[-1]["files"] = files
    return revisions, folders


def identity(author):
    """The Git identity of a Subversion author: "Name <email>" as it stands, else the name
    without the characters an identity line cannot hold, and no email."""
    if re.fullmatch(r"[^<>\n\0 ]([^<>\n\0]*[^<>\n\0 ])? <[^<>\n\0]*>", author):
        return author
    name = "".join(ch for ch in author if ch not in "<>\n\0").strip(" ")
    return (name or "(no author)") + " <>"


def seconds(svn_date):
    return calendar.timegm(datetime.datetime.strptime(svn_date[:19], "%Y-%m-%dT%H:%M:%S")
                           .timetuple())


def message(log):
    return log + "\n" if log and not log.endswith("\n") else log


def blob_sha(data):
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


def parse_object(raw):
    """Headers {name: value} (the first of each) and the message of a commit or tag."""
    head, _, body = raw.partition(b"\n\n")
    headers = {}
    for line in head.decode("utf-8").split("\n"):
        key, _, value = line.partition(" ")
        headers.setdefault(key, value)
    return headers, body.decode("utf-8")


def git_tree(repo, sha):
    out = git(["ls-tree", "-r", "-z", "--full-tree", sha], repo).stdout
    tree = {}
    for entry in out.split(b"\0"):
        if entry:
            meta, _, path = entry.partition(b"\t")
            mode, kind, blob = meta.decode().split()
            tree[path.decode("utf-8")] = (mode, kind, blob)
    return tree


def compare(svn, marks, repo):
    problems = []
    commits = [n for n in range(1, len(svn)) if svn[n]["tag"] is None]
    if sorted(marks) != commits:
        return ["marks %s, expected the revisions that are not tags %s" % (sorted(marks), commits)]
    for number in commits:
        revision = svn[number]
        raw = git(["cat-file", "commit", marks[number]], repo).stdout
        headers, text = parse_object(raw)
        props = revision["props"]
        when = "%d +0000" % seconds(props["svn:date"])
        expected = identity(props.get("svn:author", "")) + " " + when
        for role in ("author", "committer"):
            if headers.get(role) != expected:
                problems.append("commit :%d: %s %r, expected %r" % (
                    number, role, headers.get(role), expected))
        if text != message(props.get("svn:log", "")):
            problems.append("commit :%d: message %r, expected %r" % (
                number, text, message(props.get("svn:log", ""))))
        tree = git_tree(repo, marks[number])
        wanted = {path: ("100644", "blob", blob_sha(data))
                  for path, data in revision["files"].items()}
        if tree != wanted:
            differ = sorted(set(tree.items()) ^ set(wanted.items()))[:5]
            problems.append("commit :%d: tree differs from r%d's trunk: %r" % (
                number, number, differ))
    problems += compare_tags(svn, marks, repo)
    return problems


def compare_tags(svn, marks, repo):
    """Name apart, each tag is the Subversion tag of the same place, message and time; a
    name that is a valid ref already is kept."""
    listed = git(["for-each-ref", "--format=%(objectname) %(refname:strip=2)", "refs/tags"],
                 repo).stdout.decode("utf-8").splitlines()
    got, names = [], {}
    for line in listed:
        sha, name = line.split(" ", 1)
        headers, text = parse_object(git(["cat-file", "tag", sha], repo).stdout)
        tagger = headers["tagger"]
        got.append((headers["object"], text, tagger.rsplit(" ", 2)[1], tagger.rsplit(" ", 2)[0]))
        names[name] = headers["object"]
    expected, kept = [], {}
    for number, revision in enumerate(svn):
        if revision["tag"] is None:
            continue
        name, source = revision["tag"]
        commit = marks[max(n for n in marks if n <= source)]
        props = revision["props"]
        expected.append((commit, message(props.get("svn:log", "")),
                         str(seconds(props["svn:date"])), "Team Coherence <>"))
        if git(["check-ref-format", "refs/tags/" + name], repo).returncode == 0:
            kept[name] = commit
    problems = []
    if sorted(got) != sorted(expected):
        problems.append("tags %r, expected %r" % (sorted(got)[:4], sorted(expected)[:4]))
    for name, commit in kept.items():
        if names.get(name) != commit:
            problems.append("tag %r points at %r, expected %r" % (name, names.get(name), commit))
    return problems


def run_seed(cli, seed, scratch):
    case, workdir, repository = randrepo.write_seed(seed, scratch)
    cli.set_maps(case.authormap, case.mimetypes)
    temp = tempfile.mkdtemp(dir=workdir)
    dump = os.path.join(workdir, "out.svndump")
    stream = os.path.join(workdir, "out.fast-import")
    dumped = cli.run(repository, case.roots, output=dump, temp=temp, verbosity=case.verbosity)
    streamed = cli.run(repository, case.roots, output=stream, temp=temp,
                       verbosity=case.verbosity, extra=["--format", "git"], env=NO_COMMITTER)
    if streamed.rc != dumped.rc or streamed.outcome_lines() != dumped.outcome_lines():
        return ["the stream's run ended %d %r, the dump's %d %r" % (
            streamed.rc, streamed.outcome_lines(), dumped.rc, dumped.outcome_lines())], streamed
    if dumped.rc != 0:
        return [], streamed  # nothing to convert: both refused it alike
    svnrepo = os.path.join(workdir, "svnrepo")
    try:
        svncheck.load(dump, svnrepo)
    except svncheck.LoadError as error:
        return ["svnadmin load refused the dump: %s" % error], streamed
    problems, marks = import_stream(stream, os.path.join(workdir, "git"))
    if problems:
        return problems, streamed
    revisions, folders = svn_revisions(svnrepo)
    problems = compare(revisions, marks, os.path.join(workdir, "git"))
    # Git holds no folders: the summary counts those of the dump that hold no file.
    empty = sum(1 for folder in folders
                if not any(path.startswith(folder + "/") for path in revisions[-1]["files"]))
    said = [line for line in streamed.lines if "empty folders, which Git does not hold" in line]
    if case.verbosity >= 1 and not (said and "left out %d empty folders" % empty in said[0]):
        problems.append("the summary does not count %d empty folders: %r" % (empty, said))
    return problems, streamed


def big_repository(folder):
    """One file of 3 MiB and a label: more than the writer's buffer and a pipe's."""
    os.makedirs(os.path.join(folder, "content"))
    data = bytes(range(256)) * (3 * 4096)
    with open(os.path.join(folder, "content", "big.bin"), "wb") as out:
        out.write(data)
    repo = {
        "connection": "e2e", "user": "tester", "views": ["Main"], "activeView": 0,
        "folders": [{"id": 1, "parent": 0, "name": "Big"}],
        "files": [{"id": 10, "parent": 1, "name": "big.bin", "revisions": [
            {"id": 100, "name": "1.1", "author": "ann", "comments": "big",
             "time": "2010-05-01T10:00:00", "content": "content/big.bin"},
            {"id": 101, "name": "1.2", "author": "bob", "comments": "small",
             "time": "2010-05-02T10:00:00", "base64": base64.b64encode(b"x").decode()}]}],
        "labels": [{"id": 500, "name": "v1", "comments": "", "time": "2010-05-01T12:00:00",
                    "type": 0}],
    }
    with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)


def check_pipes(cli, scratch):
    """Standard output carries the stream alone; cut streams are refused; a reader that goes
    away fails the run."""
    problems = []
    repository = os.path.join(scratch, "big")
    big_repository(repository)
    cli.set_maps(None, None)
    stream = os.path.join(scratch, "big.fast-import")
    run = cli.run(repository, [1], output=stream, extra=["--format", "git"], env=NO_COMMITTER)
    if run.rc != 0:
        return ["the big history did not convert: %s" % run.describe()]
    with open(stream, "rb") as f:
        whole = f.read()

    started = cli.start(repository, [1], output="-", extra=["--format", "git"],
                        env=NO_COMMITTER)
    out, err = started.process.communicate(timeout=300)
    if started.process.returncode != 0 or out != whole:
        problems.append("--output -: exit %d, %d bytes on standard output, expected the "
                        "file's %d" % (started.process.returncode, len(out), len(whole)))
    if e2elib.SUCCESS not in err.decode("utf-8", "replace").splitlines():
        problems.append("--output -: the log is not on standard error: %r" % err[-500:])

    for what, cut in (("without its done", whole[:whole.rindex(b"done\n")]),
                      ("cut in a file's data", whole[:len(whole) // 2])):
        path = os.path.join(scratch, "cut.fast-import")
        with open(path, "wb") as f:
            f.write(cut)
        refused, _ = import_stream(path, os.path.join(scratch, "cut-%d" % len(cut)))
        if not refused:
            problems.append("git fast-import took a stream %s" % what)

    failed_line = {"git": e2elib.GIT_WRITE_FAILED, "svn": e2elib.WRITE_FAILED}
    for fmt in ("git", "svn"):
        started = cli.start(repository, [1], output="-", extra=["--format", fmt],
                            env=NO_COMMITTER)
        started.process.stdout.read(100)
        started.process.stdout.close()
        err = started.process.stderr.read().decode("utf-8", "replace")
        rc = started.process.wait(timeout=300)
        if rc != 1 or "the program reading it has gone away" not in err \
                or failed_line[fmt] not in err.splitlines():
            problems.append("--format %s, reader gone: exit %d, expected 1 and a line that "
                            "says so: %r" % (fmt, rc, err[-800:]))
    return problems


def check_git_folder_names(cli, scratch):
    """Names that Git takes for its own folder (".git" in any case, with the dots and spaces
    Windows drops, its short name "git~1") once went into the stream as they stood: git fsck
    --strict said hasDotgit and the branch could not be checked out. The stream makes them
    safe and says so; the dump keeps them."""
    folder = os.path.join(scratch, "dotgit")
    os.makedirs(folder)
    names = {10: (2, ".git", "HEAD"), 11: (1, ".GIT.", None), 12: (3, "GIT~1", None),
             13: (1, "git", None)}
    repo = {
        "connection": "e2e", "user": "tester", "views": ["Main"], "activeView": 0,
        "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": ".git"},
                    {"id": 3, "parent": 1, "name": "sub"}],
        "files": [{"id": fid, "parent": parent, "name": file or name, "revisions": [
            {"id": fid * 10, "name": "1.1", "author": "ann", "comments": "c",
             "time": "2010-05-01T10:00:00", "base64": base64.b64encode(b"x").decode()}]}
            for fid, (parent, name, file) in names.items()],
        "labels": [],
    }
    with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)
    stream = os.path.join(folder, "out.fast-import")
    run = cli.run(folder, [1], output=stream, extra=["--format", "git"], env=NO_COMMITTER)
    problems = [] if run.rc == 0 else ["the stream's run ended %d" % run.rc]
    for renamed in ('Renamed folder ".git" to "_git"', 'Renamed file ".GIT." to "_GIT."',
                    'Renamed file "GIT~1" to "GIT_1"'):
        if renamed not in run.lines:
            problems.append("no line %r" % renamed)
    more, _ = import_stream(stream, os.path.join(folder, "git"))
    problems += more
    if not more:
        listed = git(["ls-tree", "-r", "--name-only", "main"], os.path.join(folder, "git"))
        paths = sorted(listed.stdout.decode().split())
        if paths != ["_GIT.", "_git/HEAD", "git", "sub/GIT_1"]:
            problems.append("the tree holds %r" % paths)
    dump = os.path.join(folder, "out.svndump")
    dumped = cli.run(folder, [1], output=dump)
    if dumped.rc != 0 or any(line.startswith("Renamed") for line in dumped.lines):
        problems.append("the dump's run ended %d, renaming: %r" % (dumped.rc, dumped.lines))
    try:
        svncheck.load(dump, os.path.join(folder, "svnrepo"))
    except svncheck.LoadError as error:
        problems.append("svnadmin load refused the dump: %s" % error)
    return problems


def main():
    args = e2elib.seed_parser(8).parse_args()
    seeds = e2elib.chosen_seeds(args)
    failed = []
    with tempfile.TemporaryDirectory(prefix="varnel-git-") as scratch:
        cli = e2elib.Cli(args.cli, args.bin_dir, scratch)
        for seed in seeds:
            problems, run = run_seed(cli, seed, scratch)
            if problems:
                failed.append("seed %d" % seed)
                print("FAIL seed %d" % seed)
                for problem in problems[:10]:
                    print("  " + problem)
                print(run.describe())
        for name, check in (("pipes", check_pipes), ("git folder names", check_git_folder_names)):
            problems = check(cli, scratch)
            if problems:
                failed.append(name)
                print("FAIL " + name)
                for problem in problems:
                    print("  " + problem)
    print("git: %d seeds and the pipes, failed: %s" % (len(list(seeds)), failed or "none"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
