#!/usr/bin/env python3
"""Git LFS, line ends and the meta files, judged by the tools. One small history with a
content of every kind of line ends, large files and files named for LFS is converted to a
stream with --text-eol, --lfs-threshold, --lfs, --gitattributes and --gitignore, and to a
dump with --text-eol. After git fast-import and a copy of the objects into the repository's
store, `git fsck --strict` and `git lfs fsck` pass, a check-out of every tag with CR LF line
ends (git-lfs installed) gives every file's Team Coherence bytes, and a repository without
git-lfs shows the pointers. Subversion loads the dump, and `svn export --native-eol CRLF` of
every tag gives the same bytes. The audit names each stored form.

    lfs_eol_test.py CLI BINDIR
"""

import argparse
import base64
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

import e2elib

NO_COMMITTER = {"GIT_COMMITTER_NAME": None, "GIT_COMMITTER_EMAIL": None}
THRESHOLD = 64 * 1024

# Each kind of content, and how --text-eol stores it: "lf" converted to LF, "same" as it is.
CONTENTS = [
    ("crlf.txt", b"one\r\ntwo\r\nthree\r\n", "lf"),
    ("mixed.txt", b"one\r\ntwo\nthree\r\n", "same"),
    ("lonecr.txt", b"one\rtwo\r\n", "same"),
    ("lf.txt", b"one\ntwo\n", "same"),
    ("nul.bin", b"line\r\n" * 1400 + b"\0\r\n", "same"),  # the NUL after 8,000 bytes
    ("empty.txt", b"", "same"),
    ("lastline.txt", b"one\r\ntwo", "lf"),
    ("noend.txt", b"just one line", "same"),
]


def revision(rid, time, data, author="ann", comment="change"):
    return {"id": rid, "name": "1.%d" % (rid % 100), "author": author, "comments": comment,
            "time": time, "base64": base64.b64encode(data).decode()}


def history(folder):
    """The repository, and per label the files of the trunk at its time {path: bytes}."""
    rng = random.Random(7)
    big = bytes(rng.getrandbits(8) for _ in range(THRESHOLD + 1000))
    files = []
    next_id = 10
    first = "2011-03-01T10:00:00"
    second = "2011-03-02T10:00:00"
    third = "2011-03-03T10:00:00"
    at = {"v1": {}, "v2": {}, "v3": {}}

    def add(name, parent, revisions):
        nonlocal next_id
        entry = {"id": next_id, "parent": parent, "name": name, "revisions": []}
        for n, (time, data) in enumerate(revisions):
            entry["revisions"].append(revision(next_id * 100 + n, time, data))
        files.append(entry)
        next_id += 1
        path = name if parent == 1 else "art/" + name
        for label, limit in (("v1", first), ("v2", second), ("v3", third)):
            current = [data for time, data in revisions if time <= limit]
            if current:
                at[label][path] = current[-1]

    for name, data, _ in CONTENTS:
        add(name, 1, [(first, data)])
    # Kinds that change from revision to revision: their marks must follow.
    add("turns.txt", 1, [(first, b"a\r\nb\r\n"), (second, b"a\nb\r\n"), (third, b"a\nb\n")])
    add("back.txt", 1, [(first, b"a\nb\n"), (second, b"a\r\nb\r\n")])
    # Large, then small: once in LFS for its size, it stays there.
    add("big.bin", 1, [(first, big), (second, b"small now\r\n")])
    add("late.dat", 1, [(first, b"small"), (third, big[::-1])])
    add("logo.psd", 2, [(first, b"PSD\r\nsmall but named\r\n"), (second, b"PSD\r\nv2\r\n")])
    add(".gitattributes", 1, [(first, b"*.c diff=cpp")])
    repo = {
        "connection": "e2e", "user": "tester", "views": ["Main"], "activeView": 0,
        "folders": [{"id": 1, "parent": 0, "name": "Shop"},
                    {"id": 2, "parent": 1, "name": "art"}],
        "files": files,
        "labels": [{"id": 500 + i, "name": name, "comments": "", "type": 0,
                    "time": time.replace("10:00", "12:00")}
                   for i, (name, time) in enumerate((("v1", first), ("v2", second),
                                                     ("v3", third)))],
    }
    write_repository(folder, repo)
    return at, repo


def write_repository(folder, repo, until=None):
    """The repository as it stood at `until` (all of it: None)."""
    if until is not None:
        repo = dict(repo)
        repo["files"] = [dict(f, revisions=[r for r in f["revisions"] if r["time"] <= until])
                         for f in repo["files"]]
        repo["files"] = [f for f in repo["files"] if f["revisions"]]
        repo["labels"] = [l for l in repo["labels"] if l["time"] <= until]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)


def run(args, cwd=None, env=None, stdin=None):
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.run(args, cwd=cwd, env=full, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)


def tree_files(folder):
    found = {}
    for top, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in (".git", ".svn")]
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return found


def differences(what, got, expected):
    problems = []
    for path in sorted(set(got) | set(expected)):
        if got.get(path) != expected.get(path):
            problems.append("%s: %s holds %r, expected %r" % (
                what, path, (got.get(path) or b"(none)")[:60], (expected.get(path) or b"(none)")[:60]))
    return problems


def check_git(cli, repository, at, scratch, git_env):
    problems = []
    objects = os.path.join(scratch, "lfs-objects")
    attributes = os.path.join(scratch, "extra.gitattributes")
    ignore = os.path.join(scratch, "extra.gitignore")
    with open(attributes, "wb") as f:
        f.write(b"*.jpg binary\n")
    with open(ignore, "wb") as f:
        f.write(b"*.obj\n")
    stream = os.path.join(scratch, "out.fast-import")
    audit = os.path.join(scratch, "git.audit")
    converted = cli.run(repository, [1], output=stream, env=NO_COMMITTER, extra=[
        "--format", "git", "--text-eol", "--lfs-threshold", "64K", "--lfs", "*.psd",
        "--lfs-objects", objects, "--gitattributes", attributes, "--gitignore", ignore,
        "--verify", "--audit", audit])
    if converted.rc != 0:
        return ["the Git run failed: %s" % converted.describe()]
    if "Keeping the history's .gitattributes at the top" not in converted.stdout:
        problems.append("no line says that the history's .gitattributes is kept")

    repo = os.path.join(scratch, "git")
    run(["git", "init", "--quiet", "-b", "main", repo], env=git_env)
    with open(stream, "rb") as f:
        imported = run(["git", "fast-import", "--quiet"], cwd=repo, env=git_env, stdin=f.read())
    if imported.returncode != 0:
        return problems + ["git fast-import: %s" % imported.stderr.decode()[-2000:]]
    checked = run(["git", "fsck", "--strict", "--no-dangling"], cwd=repo, env=git_env)
    if checked.returncode != 0 or checked.stderr.strip():
        problems.append("git fsck --strict: %s" % (checked.stdout + checked.stderr).decode())
    shutil.copytree(objects, os.path.join(repo, ".git", "lfs", "objects"), dirs_exist_ok=True)
    if os.path.exists(os.path.join(objects, "tmp")) and os.listdir(os.path.join(objects, "tmp")):
        problems.append("the store holds unfinished objects: %r" % os.listdir(
            os.path.join(objects, "tmp")))
    run(["git", "lfs", "install", "--local"], cwd=repo, env=git_env)
    fsck = run(["git", "lfs", "fsck"], cwd=repo, env=git_env)
    if fsck.returncode != 0:
        problems.append("git lfs fsck: %s" % (fsck.stdout + fsck.stderr).decode())

    # The stored forms, by the blobs themselves.
    def blob(tag, path):
        shown = run(["git", "show", "%s:%s" % (tag, path)], cwd=repo, env=git_env)
        return shown.stdout if shown.returncode == 0 else None
    if not (blob("v1", "big.bin") or b"").startswith(b"version https://git-lfs.github.com/spec/v1"):
        problems.append("big.bin at v1 is no LFS pointer")
    if not (blob("v2", "big.bin") or b"").startswith(b"version "):
        problems.append("big.bin at v2, small now, left LFS")
    if not (blob("v1", "art/logo.psd") or b"").startswith(b"version "):
        problems.append("art/logo.psd, named by --lfs, is no LFS pointer")
    if blob("v1", "crlf.txt") != b"one\ntwo\nthree\n":
        problems.append("crlf.txt is stored %r, expected LF line ends" % blob("v1", "crlf.txt"))
    if blob("v1", "mixed.txt") != CONTENTS[1][1]:
        problems.append("mixed.txt is not stored as it is")
    attrs = blob("v1", ".gitattributes") or b""
    if not attrs.startswith(b"*.c diff=cpp\n*.jpg binary\n* text=auto\n"):
        problems.append(".gitattributes at v1 begins %r" % attrs[:80])
    if blob("v1", ".gitignore") != b"*.obj\n":
        problems.append(".gitignore at v1 is %r" % blob("v1", ".gitignore"))

    # Every tag checked out afresh with CR LF line ends gives the Team Coherence bytes back.
    for tag, files in at.items():
        expected = dict(files)
        expected[".gitattributes"] = blob(tag, ".gitattributes")
        expected[".gitignore"] = b"*.obj\n"
        for config in (["-c", "core.eol=crlf", "-c", "core.autocrlf=false"],
                       ["-c", "core.autocrlf=true"]):
            work = os.path.join(scratch, "work-%s-%d" % (tag, len(config)))
            added = run(["git", *config, "worktree", "add", "--quiet", "--detach", work, tag],
                        cwd=repo, env=git_env)
            if added.returncode != 0:
                problems.append("worktree of %s: %s" % (tag, added.stderr.decode()))
                continue
            got = tree_files(work)
            got.pop(".git", None)
            # The meta files are ours; their line ends do not matter here.
            for name in (".gitattributes", ".gitignore"):
                if got.get(name) is not None:
                    got[name] = got[name].replace(b"\r\n", b"\n")
            problems += differences("git %s %s" % (tag, " ".join(config)), got, expected)
            status = run(["git", *config, "status", "--porcelain"], cwd=work, env=git_env)
            if status.stdout.strip():
                problems.append("git status in %s is not clean: %r" % (tag, status.stdout[:300]))

    # Without git-lfs the check-out shows the pointers.
    plain_env = dict(git_env, GIT_CONFIG_NOSYSTEM="1")
    plain = os.path.join(scratch, "plain")
    run(["git", "init", "--quiet", "-b", "main", plain], env=plain_env)
    with open(stream, "rb") as f:
        run(["git", "fast-import", "--quiet"], cwd=plain, env=plain_env, stdin=f.read())
    run(["git", "checkout", "--quiet", "v1"], cwd=plain, env=plain_env)
    with open(os.path.join(plain, "big.bin"), "rb") as f:
        pointer = f.read()
    oid = hashlib.sha256(at["v1"]["big.bin"]).hexdigest()
    if pointer != b"version https://git-lfs.github.com/spec/v1\noid sha256:%s\nsize %d\n" % (
            oid.encode(), len(at["v1"]["big.bin"])):
        problems.append("without git-lfs big.bin shows %r, not its pointer" % pointer[:200])

    # The audit names each stored form and the size stored.
    with open(audit, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    header = rows[0]
    if header[-2:] != ["Stored size", "Stored as"]:
        problems.append("the audit's header ends %r" % header[-3:])
    stored = {(row[3], row[7]): (row[-2], row[-1]) for row in rows[1:] if row[0] == "file revision"}
    for (name, path), (size, form) in sorted(stored.items()):
        if path == "crlf.txt" and (form, size) != ("line ends converted", "14"):
            problems.append("the audit has crlf.txt as %r, %r" % (form, size))
        if path == "big.bin" and name == "1.0" and form != "LFS sha256:" + oid:
            problems.append("the audit has big.bin 1.0 as %r" % form)
        if path == "mixed.txt" and form != "as it is":
            problems.append("the audit has mixed.txt as %r" % form)
    return problems


def check_svn(cli, repository, at, scratch):
    problems = []
    dump = os.path.join(scratch, "out.svndump")
    converted = cli.run(repository, [1], output=dump, extra=["--text-eol", "--verify", "--checksums"])
    if converted.rc != 0:
        return ["the dump's run failed: %s" % converted.describe()]
    svnrepo = os.path.join(scratch, "svnrepo")
    run(["svnadmin", "create", svnrepo])
    with open(dump, "rb") as f:
        loaded = run(["svnadmin", "load", "--quiet", svnrepo], stdin=f.read())
    if loaded.returncode != 0:
        return ["svnadmin load: %s" % loaded.stderr.decode()[-2000:]]
    for tag, files in at.items():
        out = os.path.join(scratch, "export-" + tag)
        exported = run(["svn", "export", "--quiet", "--native-eol", "CRLF",
                        "file://%s/tags/%s" % (svnrepo, tag), out])
        if exported.returncode != 0:
            problems.append("svn export of %s: %s" % (tag, exported.stderr.decode()))
            continue
        problems += differences("svn export %s" % tag, tree_files(out), files)
    return problems


def check_update(cli, repository, repo, at, scratch, git_env):
    """An update keeps the choices of the first run: a file once in LFS for its size stays
    there, and other options are refused."""
    os.makedirs(scratch)
    problems = []
    objects = os.path.join(scratch, "objects")
    state = os.path.join(scratch, "varnel.state")
    options = ["--format", "git", "--text-eol", "--lfs-threshold", "64K", "--lfs-objects",
               objects, "--state", state]
    write_repository(repository, repo, "2011-03-01T23:00:00")
    first = os.path.join(scratch, "first.fast-import")
    converted = cli.run(repository, [1], output=first, env=NO_COMMITTER, extra=options)
    if converted.rc != 0:
        return ["the first run of the update failed: %s" % converted.describe()]
    write_repository(repository, repo)
    refused = cli.run(repository, [1], output=os.path.join(scratch, "refused.fast-import"),
                      env=NO_COMMITTER,
                      extra=[o for o in options if o != "--text-eol"] + ["--update"])
    if refused.rc != 1 or "it was written with --text-eol" not in refused.stdout + refused.stderr:
        problems.append("an update without --text-eol was not refused: %s" % refused.describe())
    second = os.path.join(scratch, "second.fast-import")
    updated = cli.run(repository, [1], output=second, env=NO_COMMITTER,
                      extra=options + ["--update"])
    if updated.rc != 0:
        return problems + ["the update failed: %s" % updated.describe()]
    git_repo = os.path.join(scratch, "git")
    marks = os.path.join(scratch, "marks")
    run(["git", "init", "--quiet", "-b", "main", git_repo], env=git_env)
    for stream, extra in ((first, []), (second, ["--import-marks=" + marks])):
        with open(stream, "rb") as f:
            imported = run(["git", "fast-import", "--quiet", "--export-marks=" + marks, *extra],
                           cwd=git_repo, env=git_env, stdin=f.read())
        if imported.returncode != 0:
            return problems + ["git fast-import: %s" % imported.stderr.decode()[-2000:]]
    shown = run(["git", "show", "v2:big.bin"], cwd=git_repo, env=git_env).stdout
    if not shown.startswith(b"version https://git-lfs.github.com/spec/v1"):
        problems.append("after the update big.bin, once in LFS, is %r" % shown[:60])
    attributes = run(["git", "show", "v2:.gitattributes"], cwd=git_repo, env=git_env).stdout
    if b"/big.bin filter=lfs" not in attributes:
        problems.append("after the update .gitattributes is %r" % attributes)
    shutil.copytree(objects, os.path.join(git_repo, ".git", "lfs", "objects"),
                    dirs_exist_ok=True)
    run(["git", "lfs", "install", "--local"], cwd=git_repo, env=git_env)
    for tag in ("v2", "v3"):
        work = os.path.join(scratch, "work-" + tag)
        run(["git", "-c", "core.eol=crlf", "-c", "core.autocrlf=false", "worktree", "add",
             "--quiet", "--detach", work, tag], cwd=git_repo, env=git_env)
        got = tree_files(work)
        got.pop(".git", None)
        expected = dict(at[tag])
        expected[".gitattributes"] = got.get(".gitattributes")
        problems += differences("updated git %s" % tag, got, expected)
    return problems


def check_rules_into(cli, repository, at, scratch, git_env):
    """A rules file's lfs lines choose as --lfs does; with --into the objects go to the
    repository's own store, and Git LFS finds them there."""
    os.makedirs(scratch)
    rules = os.path.join(scratch, "rules.txt")
    with open(rules, "wb") as f:
        f.write(b"lfs *.bin\r\n")
    repo = os.path.join(scratch, "repo")
    converted = cli.run(repository, [1], env=dict(NO_COMMITTER, **git_env), extra=[
        "--format", "git", "--into", repo, "--rules", rules, "--text-eol"])
    if converted.rc != 0:
        return ["the run into a repository failed: %s" % converted.describe()]
    problems = []
    attributes = run(["git", "show", "v1:.gitattributes"], cwd=repo, env=git_env).stdout
    if b"*.bin filter=lfs diff=lfs merge=lfs -text\n" not in attributes:
        problems.append("the rules' lfs glob is not in .gitattributes: %r" % attributes)
    run(["git", "lfs", "install", "--local"], cwd=repo, env=git_env)
    fsck = run(["git", "lfs", "fsck"], cwd=repo, env=git_env)
    if fsck.returncode != 0:
        problems.append("git lfs fsck after --into: %s" % (fsck.stdout + fsck.stderr).decode())
    work = os.path.join(scratch, "work")
    run(["git", "-c", "core.eol=crlf", "-c", "core.autocrlf=false", "worktree", "add",
         "--quiet", "--detach", work, "v1"], cwd=repo, env=git_env)
    got = tree_files(work)
    got.pop(".git", None)
    expected = dict(at["v1"])
    expected[".gitattributes"] = got.get(".gitattributes")
    # Only the rules choose here: big.bin is LFS by its name, logo.psd is not.
    if not run(["git", "show", "v1:art/logo.psd"], cwd=repo, env=git_env).stdout.startswith(
            b"PSD"):
        problems.append("art/logo.psd went into LFS without a glob that names it")
    problems += differences("into %s" % repo, got, expected)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("bin_dir")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="varnel-lfs-") as scratch:
        git_env = {"HOME": scratch, "GIT_AUTHOR_NAME": "t", "GIT_AUTHOR_EMAIL": "t@e",
                   "GIT_COMMITTER_NAME": "t", "GIT_COMMITTER_EMAIL": "t@e"}
        cli = e2elib.Cli(args.cli, args.bin_dir, scratch)
        repository = os.path.join(scratch, "repository")
        at, repo = history(repository)
        problems = check_git(cli, repository, at, scratch, git_env)
        problems += check_svn(cli, repository, at, scratch)
        problems += check_update(cli, repository, repo, at, os.path.join(scratch, "update"),
                                 git_env)
        write_repository(repository, repo)
        problems += check_rules_into(cli, repository, at, os.path.join(scratch, "into"),
                                     git_env)
    for problem in problems:
        print("FAIL " + problem)
    if problems:
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
