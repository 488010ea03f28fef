#!/usr/bin/env python3
"""Check-outs through several client sessions (--jobs): whatever the number of sessions, a
run writes the same bytes (dump or stream, audit, state) and the same log lines up to
verbosity 2 as a run with one; a server that refuses sessions, a worker that dies and an
abort leave the run whole.

    jobs_test.py CLI BINDIR [--seeds N] [--first-seed S] [--seed S]
"""

import os
import re
import signal
import sys
import tempfile
import time

import e2elib
import randrepo

AREA = re.compile(r"varnel-[0-9a-f]+")
ELAPSED = re.compile(r"elapsed [0-9:]+")
REFUSED = "worker sessions did not start"


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what, run=None):
        if not condition:
            self.failures.append(what + ("\n" + run.describe() if run else ""))
        return condition


def revisions_of(repo):
    return [r for f in repo["files"] for r in f["revisions"]]


def random_case(seed, scratch, latency_ms=1, max_sessions=None, faults=True):
    """A random history whose check-outs wait as a server's do; with `faults`, with
    check-outs that leave no file and, for odd seeds, one that fails late in the history."""
    case, workdir, repository = randrepo.write_seed(seed, scratch)
    rng = case.rng
    revisions = revisions_of(case.repo)
    for r in revisions:
        if faults and rng.random() < 0.05:
            r["writtenAs"] = ""
    if faults and seed % 2 and len(revisions) > 4:
        late = sorted(revisions, key=lambda r: r["time"])[len(revisions) * 3 // 4]
        late["checkOutError"] = -1001
    case.repo["latencyMs"] = {"checkOut": latency_ms}
    if max_sessions:
        case.repo["maxSessions"] = max_sessions
    case.write(repository)
    return case, workdir, repository


def convert(cli, case, workdir, repository, name, jobs, extra=(), fmt="svn"):
    """One run in a folder of its own: (run, {what: bytes}, log lines made comparable, temp)."""
    folder = os.path.join(workdir, name)
    temp = os.path.join(folder, "tmp")
    os.makedirs(temp)
    output = os.path.join(folder, "out")
    audit = os.path.join(folder, "audit.tsv")
    state = os.path.join(folder, "state")
    cli.set_maps(case.authormap, case.mimetypes)
    run = cli.run(repository, case.roots, output=output, temp=temp, verbosity=2,
                  extra=["--jobs", str(jobs), "--format", fmt, "--audit", audit,
                         "--state", state, *extra],
                  env={"TMPDIR": workdir})
    files = {}
    for what, path in (("output", output), ("audit", audit), ("state", state)):
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[what] = f.read()
    lines = [ELAPSED.sub("elapsed -", AREA.sub("AREA", line.replace(folder, "RUN")))
             for line in run.lines]
    return run, files, lines, temp


def same_as_one_session(checks, cli, seed, scratch):
    case, workdir, repository = random_case(seed, scratch)
    fmt = "git" if seed % 3 == 0 else "svn"
    one, one_files, one_lines, _ = convert(cli, case, workdir, repository, "j1", 1, fmt=fmt)
    checks.expect(one.rc in (0, 1) and "output" in one_files, "seed %d: --jobs 1 ran" % seed, one)
    for jobs in (2, 8):
        run, files, lines, temp = convert(cli, case, workdir, repository, "j%d" % jobs, jobs,
                                          fmt=fmt)
        where = "seed %d --jobs %d (%s)" % (seed, jobs, fmt)
        checks.expect(run.rc == one.rc, where + ": exit %d, --jobs 1 %d" % (run.rc, one.rc), run)
        for what in ("output", "audit", "state"):
            checks.expect(files.get(what) == one_files.get(what),
                          where + ": the %s differs from --jobs 1's" % what, run)
        if lines != one_lines:
            diff = [(a, b) for a, b in zip(one_lines, lines) if a != b][:3]
            checks.expect(False, where + ": log lines differ (%d against %d), first %r" % (
                len(one_lines), len(lines), diff), run)
        checks.expect(os.listdir(temp) == [], where + ": left %r" % os.listdir(temp), run)
    return case, workdir, repository, one_files


def refused_sessions(checks, cli, scratch):
    case, workdir, repository = random_case(2, os.path.join(scratch, "refused"), max_sessions=2,
                                           faults=False)
    _, one_files, _, _ = convert(cli, case, workdir, repository, "j1", 1)
    run, files, lines, temp = convert(cli, case, workdir, repository, "j8", 8)
    said = [line for line in lines if REFUSED in line]
    checks.expect(run.rc == 0 and files == one_files and "state" in files,
                  "maxSessions 2: --jobs 8 did not write what --jobs 1 writes", run)
    checks.expect(len(said) == 1 and said[0].startswith("6 of 7 ") and
                  "-6 Too many sessions" in said[0] and said[0].endswith("with 2 sessions"),
                  "maxSessions 2: the refusal said %r" % said, run)
    checks.expect(os.listdir(temp) == [], "maxSessions 2: left %r" % os.listdir(temp), run)


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def start_slow(cli, case, workdir, repository, name, jobs, latency_ms):
    case.repo["latencyMs"] = {"checkOut": latency_ms}
    case.write(repository)
    folder = os.path.join(workdir, name)
    temp = os.path.join(folder, "tmp")
    os.makedirs(temp)
    output = os.path.join(folder, "out.svndump")
    cli.set_maps(case.authormap, case.mimetypes)
    started = cli.start(repository, case.roots, output=output, temp=temp, verbosity=1,
                        extra=["--jobs", str(jobs)], env={"TMPDIR": workdir})
    return started, output, temp


def wait_for(condition, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return False


def killed_worker(checks, cli, scratch):
    case, workdir, repository = random_case(4, os.path.join(scratch, "killed"), faults=False)
    _, one_files, _, _ = convert(cli, case, workdir, repository, "j1", 1)
    started, output, temp = start_slow(cli, case, workdir, repository, "killed", 4, 15)
    pid = started.process.pid
    workers = []
    checks.expect(wait_for(lambda: len(children(pid)) == 3), "killed worker: no 3 workers")
    workers = children(pid)
    time.sleep(0.2)
    checks.expect(started.process.poll() is None, "killed worker: the run ended too soon")
    if workers:
        os.kill(workers[0], signal.SIGKILL)
    run = started.finish()
    with open(output, "rb") as f:
        dump = f.read()
    checks.expect(run.rc == 0 and dump == one_files["output"],
                  "killed worker: the run did not write what --jobs 1 writes", run)
    checks.expect(os.listdir(temp) == [], "killed worker: left %r" % os.listdir(temp), run)


def aborted(checks, cli, scratch):
    case, workdir, repository = random_case(21, os.path.join(scratch, "aborted"), faults=False)
    _, one_files, _, _ = convert(cli, case, workdir, repository, "j1", 1)
    full = one_files["output"]
    started, output, temp = start_slow(cli, case, workdir, repository, "aborted", 8, 30)
    pid = started.process.pid
    checks.expect(wait_for(lambda: len(children(pid)) == 7), "abort: no 7 workers")
    workers = children(pid)
    checks.expect(wait_for(lambda: os.path.exists(output) and os.path.getsize(output) > 0),
                  "abort: no dump begun")
    time.sleep(0.1)
    os.kill(pid, signal.SIGINT)
    run = started.finish()
    with open(output, "rb") as f:
        dump = f.read()
    checks.expect(run.rc == 4 and e2elib.ABORTED in run.lines, "abort: exit %d" % run.rc, run)
    whole = full.startswith(dump) and (len(dump) == len(full) or
                                       full[len(dump):].startswith(b"Revision-number: "))
    checks.expect(whole and len(dump) < len(full),
                  "abort: the dump (%d of %d bytes) does not end at a whole revision" % (
                      len(dump), len(full)), run)
    checks.expect(os.listdir(temp) == [], "abort: left %r" % os.listdir(temp), run)
    alive = [w for w in workers if os.path.exists("/proc/%d" % w)]
    checks.expect(not alive, "abort: workers %r still run" % alive, run)


def main():
    args = e2elib.seed_parser(4).parse_args()
    checks = Checks()
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="varnel-jobs-") as scratch:
        cli = e2elib.Cli(args.cli, args.bin_dir, scratch)
        for seed in e2elib.chosen_seeds(args):
            same_as_one_session(checks, cli, seed, scratch)
        if not args.seed:
            refused_sessions(checks, cli, scratch)
            killed_worker(checks, cli, scratch)
            aborted(checks, cli, scratch)
    for failure in checks.failures:
        print("FAIL " + failure)
    print("jobs: %d failures, %.1f s" % (len(checks.failures), time.time() - started))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
