#!/usr/bin/env python3
"""Converts git histories, made into stand-in repositories by tools/git2tcsim, and checks
the dumps with Subversion: the project's own history (when the clone has one) and a small
history made here with tags, renames, deletions, a merge, odd dates and a case clash.

    history_test.py CLI BINDIR SOURCEDIR
"""

import os
import subprocess
import sys
import tempfile

import e2elib
import tcmodel

HERE = os.path.dirname(os.path.abspath(__file__))


def git(repo, *args, env=None, stdin=None):
    full = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME=repo, GIT_COMMITTER_NAME="Tagger",
                GIT_COMMITTER_EMAIL="t@example.org")
    full.update(env or {})
    return subprocess.run(["git", "-C", repo, *args], check=True, env=full, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode()


def usable_history(source):
    """True when `source` is a full (not shallow) git clone with at least two commits."""
    try:
        shallow = git(source, "rev-parse", "--is-shallow-repository").strip()
        count = int(git(source, "rev-list", "--count", "--first-parent", "HEAD"))
    except (subprocess.CalledProcessError, ValueError, FileNotFoundError):
        return False
    return shallow == "false" and count >= 2


def commit(repo, message, when, author="Ann Example", files=None, remove=()):
    for path, data in (files or {}).items():
        full = os.path.join(repo, path)
        os.makedirs(os.path.dirname(full) or repo, exist_ok=True)
        with open(full, "wb") as out:
            out.write(data)
        git(repo, "add", "--", path)
    for path in remove:
        git(repo, "rm", "-q", "--", path)
    env = {"GIT_AUTHOR_NAME": author, "GIT_AUTHOR_EMAIL": "a@example.org",
           "GIT_COMMITTER_NAME": author, "GIT_COMMITTER_EMAIL": "a@example.org",
           "GIT_AUTHOR_DATE": when, "GIT_COMMITTER_DATE": when}
    git(repo, "commit", "-q", "--allow-empty", "-m", message, env=env)


def make_small_history(repo):
    os.makedirs(repo)
    git(repo, "init", "-q", "-b", "main")
    commit(repo, "Erste Fassung\r\nmit Umlauten: äöü", "2008-03-14T09:30:42 +0100",
           author="Jürgen", files={"README.txt": b"Shop\r\n", "src/main.c": b"int main;\n",
                                   "docs/\u00dcber.txt": "Über\n".encode(),
                                   "img/logo.png": bytes(range(256)), "empty": b""})
    # One second later: the packed form cannot tell them apart.
    commit(repo, "Typo", "2008-03-14T09:30:43 +0100", files={"README.txt": b"Shop system\r\n"})
    git(repo, "tag", "-a", "-m", "Release 1.0\r\n", "REL_1_0")
    git(repo, "tag", "release/1.0-light")
    commit(repo, "Rename and remove", "2008-03-20T16:00:00 +0100",
           files={"src/app.c": b"int main;\n"}, remove=["src/main.c", "docs/\u00dcber.txt"])
    # Neighbours with one author and message become one revision.
    commit(repo, "Same message", "2008-03-21T08:00:00 +0100", author="bert",
           files={"README.txt": b"v3\n"})
    commit(repo, "Same message", "2008-03-21T09:00:00 +0100", author="bert",
           files={"src/app.c": b"int main(void);\n"})
    git(repo, "tag", "MID")
    git(repo, "checkout", "-q", "-b", "side")
    commit(repo, "Side work", "2008-03-22T10:00:00 +0100", files={"side.txt": b"side\n"})
    git(repo, "checkout", "-q", "main")
    commit(repo, "Main work", "2008-03-22T11:00:00 +0100", files={"main.txt": b"main\n"})
    env = {"GIT_COMMITTER_DATE": "2008-03-23T12:00:00 +0100",
           "GIT_AUTHOR_DATE": "2008-03-23T12:00:00 +0100",
           "GIT_AUTHOR_NAME": "Ann Example", "GIT_AUTHOR_EMAIL": "a@example.org",
           "GIT_COMMITTER_NAME": "Ann Example", "GIT_COMMITTER_EMAIL": "a@example.org"}
    git(repo, "merge", "-q", "--no-ff", "-m", "Merge side", "side", env=env)
    # A clock that went backwards and one before 1980: times are nudged forward.
    commit(repo, "Clock skew", "2001-01-01T00:00:00 +0000", files={"README.txt": b"skew\n"})
    commit(repo, "Before DOS time", "1975-05-05T05:05:05 +0000", files={"old.txt": b"old\n"})
    # A name that differs from an existing one only in case cannot sit beside it.
    commit(repo, "Case clash", "2009-01-01T00:00:00 +0000", files={"readme.TXT": b"clash\n"})
    git(repo, "tag", "-a", "-m", "", "LAST")


def git_files_by_commit(repo):
    """{commit: {path: bytes}}: every path that ever existed up to each first-parent
    commit, with its last content (deleted files keep theirs)."""
    state, result = {}, {}
    for sha in git(repo, "rev-list", "--first-parent", "--reverse", "HEAD").split():
        listing = git(repo, "ls-tree", "-r", "-z", sha).split("\0")
        for entry in filter(None, listing):
            meta, path = entry.split("\t", 1)
            mode, kind, blob = meta.split()
            if kind == "blob":
                state[path] = blob
        result[sha] = dict(state)
    return result


def blob(repo, sha, cache={}):
    if sha not in cache:
        cache[sha] = subprocess.run(["git", "-C", repo, "cat-file", "blob", sha], check=True,
                                    stdout=subprocess.PIPE).stdout
    return cache[sha]


def check_against_git(repo, repository, expected):
    """The model of the converted repository agrees with git itself: trunk at the end and
    at every tag holds each path's last content (paths whose name clashed are skipped)."""
    problems = []
    states = git_files_by_commit(repo)
    head = git(repo, "rev-parse", "HEAD").strip()
    tag_commits = {}
    for line in git(repo, "for-each-ref", "--format=%(refname:strip=2) %(*objectname) "
                    "%(objectname)", "refs/tags").splitlines():
        name, *shas = line.split()
        tag_commits[tcmodel.path_segment(name)] = shas[0]

    def compare(what, git_state, trunk):
        clashes = {tcmodel.fold(p) for p in git_state
                   if sum(tcmodel.fold(q) == tcmodel.fold(p) for q in git_state) > 1}
        for path, sha in git_state.items():
            if tcmodel.fold(path) in clashes:
                continue
            if trunk.get(path, (None,))[0] != blob(repo, sha):
                problems.append("%s: %s differs from git" % (what, path))
        if len(trunk) != len(git_state):
            problems.append("%s: %d files, git has %d" % (what, len(trunk), len(git_state)))

    compare("trunk", states[head], expected.trunk_after[-1])
    for index, revision in enumerate(expected.revisions):
        if revision["kind"] == "tag" and revision["base"] in tag_commits:
            sha = tag_commits[revision["base"]]
            if sha in states:
                compare("tag " + revision["base"], states[sha], expected.trunk_after[index])
    return problems


def convert_history(cli, name, git_repo, workdir, extra_args=()):
    repository = os.path.join(workdir, "tcsim")
    subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "tools", "git2tcsim"),
                    "-C", git_repo, *extra_args, repository], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    repo = tcmodel.load_repository(repository)
    authormap = "Jürgen=juergen\r\nBERT=bert.svn\r\n".encode("cp1252")
    mimetypes = b"png=image/png\nTXT=text/plain\n"
    problems, run = e2elib.convert_and_check(cli, repository, [1], workdir, authormap,
                                             mimetypes, verbosity=2)
    if not problems:
        expected = tcmodel.expect(repo, repository, [1], tcmodel.MappingFile(authormap),
                                  tcmodel.MappingFile(mimetypes))
        problems += check_against_git(git_repo, repository, expected)
    report(name, problems, run)
    return not problems


def report(name, problems, run):
    if problems:
        print("FAIL %s" % name)
        for problem in problems[:30]:
            print("  " + problem)
        print(run.describe())
    else:
        print("ok   %s" % name)


def main():
    cli_path, bin_dir, source = sys.argv[1:4]
    ok = True
    with tempfile.TemporaryDirectory(prefix="varnel-e2e-") as scratch:
        cli = e2elib.Cli(cli_path, bin_dir, scratch)
        small = os.path.join(scratch, "small-git")
        make_small_history(small)
        work = os.path.join(scratch, "small")
        os.makedirs(work)
        ok &= convert_history(cli, "small git history", small, work)
        if usable_history(source):
            work = os.path.join(scratch, "own")
            os.makedirs(work)
            ok &= convert_history(cli, "the project's own history", source, work,
                                  ["--project", "varnel"])
        else:
            print("skip the project's own history: shallow or fewer than 2 commits")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
