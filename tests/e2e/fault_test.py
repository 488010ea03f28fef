#!/usr/bin/env python3
"""Faults injected around varnel-cli, each with its expected outcome: an output that cannot
be written, enumeration and check-out errors, invalid timestamps, missing libraries and
entry points, odd folder names. Every case must give a clear message and the right outcome
line and exit status, never "Conversion finished successfully" after a failure, a partial
dump that ends where it should, and leave the temporary directory's other entries alone.

    fault_test.py CLI BINDIR [--seed S]
"""

import argparse
import ctypes
import datetime
import json
import os
import random
import shutil
import signal
import sys
import tempfile
import time

import e2elib
import svncheck
import tcmodel
from e2elib import ABORTED, LOAD_FAILED, SUCCESS, WRITE_FAILED

EXIT_FINISHED, EXIT_PHASE_FAILED, EXIT_USAGE, EXIT_RAISED, EXIT_ABORTED = 0, 1, 2, 3, 4
PREVIOUS_OUTPUT = b"an earlier dump that must survive\n"


def base_repository():
    """Two projects; P holds a folder, a file whose check-out leaves two files, labels."""
    def revision(rid, name, comment, time, text, **extra):
        entry = {"id": rid, "name": name, "author": "ann", "comments": comment,
                 "time": time, "text": text}
        entry.update(extra)
        return entry
    return {
        "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "src"},
                    {"id": 3, "parent": 0, "name": "Q"}],
        "files": [
            {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
                revision(100, "1.1", "one", "2010-01-01T10:00:00", "a1\n"),
                revision(101, "1.2", "two", "2010-01-02T10:00:00", "a2\n"),
                revision(102, "1.3", "three", "2010-01-04T10:00:00", "a3\n")]},
            {"id": 11, "parent": 2, "name": "b.bin", "revisions": [
                revision(110, "1.1", "one", "2010-01-01T10:00:00", "b1"),
                revision(111, "1.2", "four", "2010-01-05T10:00:00", "b2")]},
            {"id": 12, "parent": 2, "name": "index.htm", "revisions": [
                revision(120, "1.1", "two", "2010-01-02T10:00:00", "<html/>",
                         also=[{"name": "index.css", "text": "body{}"}])]},
            {"id": 13, "parent": 3, "name": "q.txt", "revisions": [
                revision(130, "1.1", "q", "2010-01-03T10:00:00", "q\n")]},
        ],
        "labels": [{"id": 900, "name": "L1", "comments": "mid", "time": "2010-01-02T12:00:00"},
                   {"id": 901, "name": "L2", "comments": "end", "time": "2010-02-01T00:00:00"}],
        "errorTexts": {"-1001": "Archive is damaged", "-1002": "Access denied"},
    }


def large_repository(files=40, revisions=60, size=2000):
    """Enough revisions, each a Subversion revision of its own, that a run is still writing
    for seconds after its first bytes, and labels between them."""
    start = datetime.datetime(2010, 1, 1)
    entries = []
    for f in range(files):
        entries.append({"id": 100 + f, "parent": 1, "name": "f%02d.txt" % f, "revisions": [
            {"id": 10000 + f * revisions + r, "name": "1.%d" % (r + 1), "author": "ann",
             "comments": "change %d of file %d" % (r, f),
             "time": (start + datetime.timedelta(hours=r * files + f)).isoformat(),
             "text": ("%d.%d " % (f, r)) * (size // 8)}
            for r in range(revisions)]})
    labels = [{"id": 900 + n, "name": "L%d" % n, "comments": "",
               "time": (start + datetime.timedelta(hours=n * 97)).isoformat()}
              for n in range(1, 12)]
    return {"folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 3, "parent": 0, "name": "Q"}],
            "files": entries, "labels": labels}


def closing(descriptors, drop_dac_override=False):
    """What the child does before the program: close standard descriptors as a shell's
    `>&-` does; for root, give up writing into read-only folders."""
    def prepare():
        if drop_dac_override and os.geteuid() == 0:
            # PR_CAPBSET_DROP of CAP_DAC_OVERRIDE: the program runs without it.
            ctypes.CDLL(None, use_errno=True).prctl(24, 1, 0, 0, 0)
        for fd in descriptors:
            os.close(fd)
    return prepare


def wait_until_writing(path, started, size=4096):
    """Waits until the running program has written `size` bytes of its dump; False when it
    ended before."""
    while started.process.poll() is None:
        if os.path.exists(path) and os.path.getsize(path) >= size:
            return True
        time.sleep(0.01)
    return False


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Fixture:
    def __init__(self, cli, scratch, name):
        self.cli = cli
        self.dir = os.path.join(scratch, name)
        os.makedirs(self.dir)
        self.repository = os.path.join(self.dir, "repository")
        os.makedirs(self.repository)
        self.temp = os.path.join(self.dir, "tmp")
        os.makedirs(self.temp)
        self.output = os.path.join(self.dir, "out.svndump")

    def write(self, repo):
        with open(os.path.join(self.repository, "repository.json"), "w", encoding="utf-8") as f:
            json.dump(repo, f, ensure_ascii=False)
        self.sentinels = e2elib.Sentinels(self.temp, e2elib.file_names(repo))

    def run(self, roots=(1, 3), output=None, **kwargs):
        kwargs.setdefault("temp", self.temp)
        return self.cli.run(self.repository, list(roots), output=output or self.output, **kwargs)

    def start(self, roots=(1, 3), output=None, **kwargs):
        return self.cli.start(self.repository, list(roots), output=output or self.output,
                              temp=self.temp, **kwargs)


def consistent(run):
    """The exit status agrees with the outcome lines; problems otherwise."""
    problems = []
    outcome = run.outcome_lines()
    if run.rc == EXIT_FINISHED and outcome != [SUCCESS]:
        problems.append("exit 0 without a lone %r" % SUCCESS)
    if run.rc != EXIT_FINISHED and SUCCESS in outcome and ABORTED not in outcome:
        problems.append("%r after a failure" % SUCCESS)
    if run.rc == EXIT_RAISED and (outcome or not run.stderr.strip()):
        problems.append("an error was raised: expected its message on stderr and no outcome")
    return problems


def expect(run, rc, outcome=None, texts=(), stderr_texts=()):
    problems = consistent(run)
    if run.rc != rc:
        problems.append("exit %d, expected %d" % (run.rc, rc))
    if outcome is not None and run.outcome_lines() != outcome:
        problems.append("outcome lines %r, expected %r" % (run.outcome_lines(), outcome))
    for text in texts:
        if not any(text in line for line in run.lines):
            problems.append("no log line holds %r" % text)
    for text in stderr_texts:
        if text not in run.stderr:
            problems.append("standard error lacks %r" % text)
    return problems


def dump_records(path):
    """Start offsets of the dump's "Revision-number" records and the file's bytes."""
    with open(path, "rb") as f:
        data = f.read()
    starts, pos = [], 0
    while True:
        pos = data.find(b"Revision-number: ", pos)
        if pos < 0:
            return starts, data
        if pos == 0 or data[pos - 1:pos] == b"\n":
            starts.append(pos)
        pos += 1


class Suite:
    def __init__(self, cli_path, bin_dir, scratch, seed):
        self.cli = e2elib.Cli(cli_path, bin_dir, scratch)
        self.bin_dir = bin_dir
        self.cli_path = cli_path
        self.scratch = scratch
        self.rng = random.Random(seed)
        self.seed = seed
        self.failures = 0
        self.full_dump = None

    def fixture(self, name, repo=None):
        fixture = Fixture(self.cli, self.scratch, name)
        fixture.write(repo or base_repository())
        return fixture

    def report(self, name, problems, run, fixture=None):
        if fixture is not None:
            problems = problems + fixture.sentinels.problems(
                fixture.output if os.path.exists(fixture.output) else None)
        if problems:
            self.failures += 1
            print("FAIL %s" % name)
            for problem in problems:
                print("  " + problem)
            if run is not None:
                print(run.describe())
        else:
            print("ok   %s" % name)

    # ------------------------------------------------------------------ the good run

    def reference(self):
        f = self.fixture("reference")
        run = f.run()
        problems = expect(run, EXIT_FINISHED, [SUCCESS])
        self.full_dump = dump_records(f.output) if not problems else None
        self.report("reference run of the base repository", problems, run, f)

    # ------------------------------------------------------------------ output

    def outputs(self):
        unwritable_dir = os.path.join(self.scratch, "an-output-dir")
        os.makedirs(unwritable_dir, exist_ok=True)
        cases = [
            ("output on a full device", "/dev/full"),
            ("output in a folder that does not exist",
             os.path.join(self.scratch, "no", "such", "folder", "out.svndump")),
            ("output is a directory", unwritable_dir),
            ("output is a file that cannot be opened for writing", "/proc/version"),
        ]
        for name, output in cases:
            f = self.fixture("output-%d" % len(os.listdir(self.scratch)))
            run = f.run(output=output)
            # A writing failure, as any other; it used to raise an error (exit 3).
            problems = expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED])
            if output not in run.stdout:
                problems.append("no log line names %s" % output)
            # The buffer that the full device refused held every revision: none was written.
            summary = [line for line in run.lines if line.startswith("Wrote ")]
            if output == "/dev/full" and (len(summary) != 1 or
                                          not summary[0].startswith("Wrote 0 revisions and 0 tags")):
                problems.append("the summary counts revisions that never reached the device: %r"
                                % summary)
            self.report(name, problems, run, f)
        if os.path.exists(os.path.join(self.scratch, "no")):
            self.report("no folder is created for the output", ["the folder was created"], None)

    # ------------------------------------------------------------------ client codes

    def enumeration_errors(self):
        cases = [
            ("enumFolders", {"enumFolders": {"1": -1002}}, "Failed: VcsEnumFolders(): -1002 Access denied"),
            ("enumFolders, second root", {"enumFolders": {"3": -1002}}, "Failed: VcsEnumFolders(): -1002 Access denied"),
            ("enumFiles", {"enumFiles": {"3": -1001}}, "Failed: VcsEnumFiles(): -1001 Archive is damaged"),
            ("enumRevisions", {"enumRevisions": {str(self.rng.choice([10, 11, 12, 13])): -1001}},
             "Failed: VcsEnumRevisions(): -1001 Archive is damaged"),
            ("enumLabels", {"enumLabels": -7}, "Failed: VcsEnumLabels(): -7 Unknown error -7"),
        ]
        for name, errors, line in cases:
            repo = base_repository()
            repo["errors"] = errors
            f = self.fixture("enum-" + name.replace(" ", "").replace(",", ""), repo)
            run = f.run(verbosity=0)
            problems = expect(run, EXIT_PHASE_FAILED, [LOAD_FAILED], [line])
            if os.path.exists(f.output):
                problems.append("the output file was written although loading failed")
            self.report("enumeration error: %s (%s)" % (name, errors), problems, run, f)

        repo = base_repository()
        repo["errors"] = {"currentUserName": -1002, "currentConnection": -1001}
        f = self.fixture("connection-errors", repo)
        run = f.run()
        self.report("failing user and connection calls leave empty texts",
                    expect(run, EXIT_FINISHED, [SUCCESS],
                           ["TCVcsCurrentUserName()=", "TCVcsCurrentConnection()="]), run, f)

        # The client cannot start: the run stops there whatever the verbosity. With
        # connection lines it used to go on into an error about the views that hid the cause.
        f = self.fixture("malformed")
        with open(os.path.join(f.repository, "repository.json"), "w") as out:
            out.write('{"folders": [\n  {"id": 1,, }\n')
        for verbosity in (0, 1, 3):
            run = f.run(verbosity=verbosity)
            problems = expect(run, EXIT_PHASE_FAILED, [LOAD_FAILED])
            tail = run.lines[-2:]
            if len(tail) != 2 or not tail[0].startswith("Failed: TCVcsInitialize(): -1 ") or \
                    "repository.json: line 2" not in tail[0] or tail[1] != LOAD_FAILED:
                problems.append("the log does not end with the TCVcsInitialize failure and %r"
                                % LOAD_FAILED)
            said = [line for line in run.lines if line.startswith("Failed: TCVcsInitialize()")]
            if len(said) != 1:
                problems.append("the TCVcsInitialize failure is said %d times" % len(said))
            if os.path.exists(f.output):
                problems.append("an output file was written")
            self.report("client that cannot start stops the run at verbosity %d" % verbosity,
                        problems, run, f)

    def check_out_errors(self):
        """A check-out code at a random file revision: the dump stops inside its revision."""
        if self.full_dump is None:
            return
        revisions = [(f["id"], r["id"], f["name"]) for f in base_repository()["files"]
                     for r in f["revisions"]]
        picks = self.rng.sample(revisions, 3)
        for attempt, (file_id, revision_id, file_name) in enumerate(picks):
            repo = base_repository()
            for f in repo["files"]:
                for r in f["revisions"]:
                    if r["id"] == revision_id:
                        r["checkOutError"] = -1001
            f = self.fixture("checkout-%d" % attempt, repo)
            run = f.run(verbosity=0)
            line = ("WriteSubversionRevisionRecord(): VcsCheckOutFile() for %s failed: -1001 "
                    "Archive is damaged" % file_name)
            problems = expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED], [line])
            if os.path.exists(f.output):
                problems += self.partial_dump_problems(f.output, repo, revision_id)
            else:
                problems.append("no partial dump")
            self.report("check-out error at revision %d of file %d" % (revision_id, file_id),
                        problems, run, f)

    def partial_dump_problems(self, output, repo, revision_id):
        """The partial dump is the full one cut inside the revision that holds the failed
        file revision."""
        starts, full = self.full_dump
        _, partial = dump_records(output)
        if not full.startswith(partial):
            return ["the partial dump is not a beginning of the full dump"]
        expected = tcmodel.expect(repo, self.scratch, [1, 3])
        number = next(i + 1 for i, r in enumerate(expected.revisions)
                      if revision_id in r.get("members", ()))
        if not starts[number] < len(partial) <= (starts + [len(full)])[number + 1]:
            return ["the partial dump does not end inside revision %d" % number]
        return []

    def invalid_times(self):
        for name, where in (("file revision", "revision"), ("label", "label")):
            repo = base_repository()
            if where == "revision":
                target = repo["files"][1]["revisions"][1]
            else:
                target = repo["labels"][0]
            target.pop("time")
            target["dosTime"] = 0
            f = self.fixture("dostime-" + where, repo)
            run = f.run()
            self.report("invalid timestamp (dosTime 0) of a %s raises an error" % name,
                        expect(run, EXIT_RAISED, []), run, f)

    # ------------------------------------------------------------------ libraries

    def libraries(self):
        def variant(name, replace):
            folder = os.path.join(self.scratch, "lib-" + name)
            os.makedirs(folder)
            exe = os.path.join(folder, "varnel-cli")
            shutil.copy2(self.cli_path, exe)
            for library in e2elib.CLIENT_LIBRARIES:
                source = replace.get(library, os.path.join(self.bin_dir, library))
                if source is None:
                    continue
                if isinstance(source, bytes):
                    with open(os.path.join(folder, library), "wb") as out:
                        out.write(source)
                else:
                    shutil.copy2(source, os.path.join(folder, library))
            return exe, folder

        cases = [
            ("GPVCCore.Dll missing", {"GPVCCore.Dll": None}, (), "Could not locate TC Client: ",
             "GPVCCore.Dll"),
            ("GPVMain.Dll missing", {"GPVMain.Dll": None}, (), "Could not locate TC Client: ",
             "GPVMain.Dll"),
            ("GPVCCore.Dll not a library", {"GPVCCore.Dll": b"not a library"}, (),
             "Error Loading TC Interface", ""),
            ("TCBrowseFolder not exported",
             {"GPVMain.Dll": os.path.join(self.bin_dir, "nobrowse", "GPVMain.Dll")},
             ("--browse",), "Function not exported: TCVcsBrowseFolder", ""),
        ]
        # The message names the wrapper, not the entry point behind it.
        for extra_name, folder in (("VcsCheckOutFile", "e2e-nocheckout"),
                                   ("TCVcsErrorString", "e2e-noerrorstring")):
            path = os.path.join(self.bin_dir, folder)
            if os.path.isdir(path):
                replace = {lib: os.path.join(path, lib) for lib in os.listdir(path)}
                cases.append(("%s not exported" % extra_name, replace, (),
                              "Function not exported: " + extra_name, ""))
        for name, replace, extra, text, detail in cases:
            f = self.fixture("lib-run-" + name.split()[0] + str(len(os.listdir(self.scratch))))
            repo = None
            if "ErrorString" in text:
                repo = base_repository()
                repo["errors"] = {"enumFiles": {"1": -1002}}
                f.write(repo)
            exe, _ = variant(name.replace(" ", "-").replace(".", ""), replace)
            run = f.run(exe=exe, extra=extra, env={"TCSIM_BROWSE": "1"})
            problems = expect(run, EXIT_RAISED, [], stderr_texts=[text, detail])
            if "CheckOut" not in name and os.path.exists(f.output):
                problems.append("an output file was written")
            self.report("library fault: %s" % name, problems, run, f)

    # ------------------------------------------------------------------ the machine around a run

    def temporary_folder_faults(self):
        """No private folder can be made: the run ends before it opens the output, so that an
        existing output keeps its bytes (it used to be emptied first)."""
        base = os.path.join(self.scratch, "temp-faults")
        os.makedirs(base)
        a_file = os.path.join(base, "a-file")
        with open(a_file, "w") as out:
            out.write("not a folder")
        read_only = os.path.join(base, "read-only")
        os.makedirs(read_only)
        os.chmod(read_only, 0o555)
        foreign = os.path.join(base, "Дмитрий")  # letters that CP1252 lacks
        os.makedirs(foreign)
        cases = [
            ("missing", os.path.join(base, "missing"), "No such file or directory"),
            ("a file", a_file, "Not a directory"),
            ("read-only", read_only, "Permission denied"),
            ("outside the ANSI code page", foreign, "ANSI code page"),
        ]
        for name, temp, reason in cases:
            f = self.fixture("temp-fault-" + name.replace(" ", "-"))
            with open(f.output, "wb") as out:
                out.write(PREVIOUS_OUTPUT)
            run = f.run(temp=temp, verbosity=0, env={"VARNEL_CODEPAGE": "CP1252"},
                        preexec_fn=closing((), drop_dac_override=True))
            problems = expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED])
            if run.lines[-1:] != [WRITE_FAILED]:
                problems.append("the last line is not %r" % WRITE_FAILED)
            if not any(temp in line and reason in line for line in run.lines):
                problems.append("no line names %s and %r" % (temp, reason))
            if read_bytes(f.output) != PREVIOUS_OUTPUT:
                problems.append("the existing output file was changed")
            if os.path.isdir(temp) and os.listdir(temp):
                problems.append("left in %s: %s" % (temp, os.listdir(temp)))
            self.report("temporary directory %s: existing output untouched" % name, problems, run)
        os.chmod(read_only, 0o755)

    def closed_standard_descriptors(self, reference):
        """A closed standard descriptor used to be taken by the dump, which then received the
        log lines flushed while it was written (a run long enough to flush some)."""
        for name, closed in (("standard output closed (>&-)", (1,)),
                             ("standard output and error closed (>&- 2>&-)", (1, 2))):
            f = self.fixture("closed-" + "".join(map(str, closed)), large_repository())
            run = f.run(preexec_fn=closing(closed))
            problems = [] if run.rc == EXIT_FINISHED else ["exit %d, expected 0" % run.rc]
            if not os.path.exists(f.output) or read_bytes(f.output) != reference[1]:
                problems.append("the dump differs from the reference dump")
            self.report(name, problems, run, f)

    def closed_pipe(self):
        """`varnel-cli ... | head`: the reader has gone; the conversion still finishes."""
        if self.full_dump is None:
            return
        f = self.fixture("closed-pipe")
        reader, writer = os.pipe()
        os.close(reader)
        try:
            run = f.run(verbosity=3, stdout=writer)
        finally:
            os.close(writer)
        problems = [] if run.rc == EXIT_FINISHED else ["exit %d, expected 0" % run.rc]
        if not os.path.exists(f.output) or read_bytes(f.output) != self.full_dump[1]:
            problems.append("the dump differs from the reference dump")
        if "cannot write the log to standard output (Broken pipe)" not in run.stderr:
            problems.append("standard error does not say that the log stopped")
        self.report("standard output is a pipe without a reader", problems, run, f)

    def large_reference(self):
        """The large repository converted whole: its dump and the offsets of its revisions."""
        f = self.fixture("large-reference", large_repository())
        began = time.monotonic()
        run = f.run(verbosity=0)
        print("     (the large repository converts in %.1f s)" % (time.monotonic() - began))
        problems = expect(run, EXIT_FINISHED, [SUCCESS])
        self.report("reference run of the large repository", problems, run, f)
        return None if problems else dump_records(f.output)

    def signals(self, reference):
        """Told to stop from outside while writing: the dump ends after its last complete
        revision and loads, the private folder is gone, the log ends with the abort. SIGTERM
        used to leave the folder behind and cut the dump inside a revision; with standard
        error closed the abort message used to land in the dump."""
        starts, full = reference
        cases = [("SIGTERM", signal.SIGTERM, ()), ("SIGHUP", signal.SIGHUP, ()),
                 ("SIGINT with standard error closed", signal.SIGINT, (2,))]
        for name, number, closed in cases:
            f = self.fixture("signal-" + name.split()[0], large_repository())
            started = f.start(verbosity=1, preexec_fn=closing(closed))
            writing = wait_until_writing(f.output, started)
            started.process.send_signal(number)
            run = started.finish()
            problems = [] if writing else ["the run ended before it was told to stop"]
            problems += expect(run, EXIT_ABORTED, [ABORTED])
            if run.lines[-1:] != [ABORTED]:
                problems.append("the last line is not %r" % ABORTED)
            if not closed and "abort requested" not in run.stderr:
                problems.append("standard error does not tell of the abort")
            dump = read_bytes(f.output) if os.path.exists(f.output) else b""
            if len(dump) not in starts or not full.startswith(dump) or len(dump) == len(full):
                problems.append("the dump is not the full dump cut before a revision")
            try:
                svncheck.load(f.output, os.path.join(f.dir, "svn"))
            except svncheck.LoadError as e:
                problems.append("svnadmin load: %s" % e)
            self.report("%s while writing: exit 4, dump ends after a complete revision" % name,
                        problems, run, f)

    def two_runs_one_output(self, reference):
        """A second run on the output that a first one is writing fails naming the file; the
        first one's dump is whole. Both used to succeed with a mix of two repositories."""
        first = self.fixture("lock-first", large_repository())
        second = self.fixture("lock-second")
        started = first.start(verbosity=0)
        writing = wait_until_writing(first.output, started)
        run = second.run(output=first.output, verbosity=0)
        overlapped = started.process.poll() is None
        first_run = started.finish()
        problems = [] if writing and overlapped else [
            "the first run was not writing throughout the second: no overlap to show"]
        problems += expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED],
                           ["cannot open file '%s': another program holds a lock" % first.output])
        problems += expect(first_run, EXIT_FINISHED, [SUCCESS])
        if read_bytes(first.output) != reference[1]:
            problems.append("the first run's dump differs from the reference dump")
        problems += second.sentinels.problems()
        self.report("a second run on an output being written fails naming it", problems, run,
                    first)

    def resume_outputs(self):
        """--resume on an output that cannot be continued is refused before anything is loaded,
        exit 1. On a named pipe it used to block for ever, deaf to SIGTERM and SIGINT."""
        folder = os.path.join(self.scratch, "resume-outputs")
        os.makedirs(folder)
        fifo = os.path.join(folder, "pipe.svndump")
        os.mkfifo(fifo)
        cases = [("a named pipe", fifo, "it is a named pipe"),
                 ("a device", "/dev/null", "it is a device"),
                 ("a folder", folder, "it is a folder")]
        for name, output, reason in cases:
            f = self.fixture("resume-output-" + name.split()[-1])
            run = f.run(output=output, extra=("--resume",), timeout=30)
            problems = expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED],
                              ["cannot continue file '%s': %s" % (output, reason)])
            if any(line.startswith("Listing ") for line in run.lines):
                problems.append("the repository was loaded before the output was refused")
            self.report("--resume on %s: refused up front, exit 1" % name, problems, run, f)

    def resume_while_writing(self, reference):
        """--resume on the output that a first run is writing fails naming the lock; it used to
        write into the same file at the same time."""
        first = self.fixture("resume-lock-first", large_repository())
        second = self.fixture("resume-lock-second", large_repository())
        started = first.start(verbosity=0)
        writing = wait_until_writing(first.output, started)
        run = second.run(output=first.output, verbosity=0, extra=("--resume",))
        overlapped = started.process.poll() is None
        first_run = started.finish()
        problems = [] if writing and overlapped else [
            "the first run was not writing throughout the second: no overlap to show"]
        problems += expect(run, EXIT_PHASE_FAILED, [WRITE_FAILED],
                           ["cannot open file '%s': another program holds a lock" % first.output])
        problems += expect(first_run, EXIT_FINISHED, [SUCCESS])
        if read_bytes(first.output) != reference[1]:
            problems.append("the first run's dump differs from the reference dump")
        self.report("--resume on an output being written fails naming the lock", problems, run,
                    first)

    def resume_after_a_signal(self, reference):
        """Stopped by SIGTERM, then continued: the uninterrupted run's bytes, exit 0."""
        f = self.fixture("resume-after-signal", large_repository())
        started = f.start(verbosity=0)
        writing = wait_until_writing(f.output, started, size=200000)
        started.process.send_signal(signal.SIGTERM)
        stopped = started.finish()
        run = f.run(verbosity=1, extra=("--resume",))
        problems = [] if writing else ["the run ended before it was told to stop"]
        problems += expect(stopped, EXIT_ABORTED)
        problems += expect(run, EXIT_FINISHED, [SUCCESS], ["Continuing after revision "])
        if read_bytes(f.output) != reference[1]:
            problems.append("the continued dump differs from the reference dump")
        self.report("stopped by SIGTERM and continued: the uninterrupted dump", problems, run, f)

    # ------------------------------------------------------------------ names

    def odd_folder_names(self):
        """Folders named "", "." and ".." still give a dump that loads."""
        repo = base_repository()
        repo["folders"] += [{"id": 4, "parent": 1, "name": ""}, {"id": 5, "parent": 1, "name": "."},
                            {"id": 6, "parent": 1, "name": ".."}]
        for index, folder in enumerate((4, 5, 6)):
            repo["files"].append({"id": 20 + index, "parent": folder, "name": "f%d.txt" % index,
                                  "revisions": [{"id": 200 + index, "name": "1.1", "author": "ann",
                                                 "comments": "odd", "time": "2010-01-06T10:00:00",
                                                 "text": "odd %d" % index}]})
        f = self.fixture("odd-folders", repo)
        problems, run = e2elib.convert_and_check(self.cli, f.repository, [1, 3], f.dir)
        self.report("folders named \"\", \".\" and \"..\" (as \"_\")", problems, run)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("bin_dir")
    parser.add_argument("--seed", type=int, help="picks the failing check-outs (default 1)")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else 1
    print("fault_test seed %d (rerun with --seed %d)" % (seed, seed))
    with tempfile.TemporaryDirectory(prefix="varnel-faults-") as scratch:
        suite = Suite(args.cli, args.bin_dir, scratch, seed)
        suite.reference()
        suite.outputs()
        suite.enumeration_errors()
        suite.check_out_errors()
        suite.invalid_times()
        suite.libraries()
        suite.odd_folder_names()
        suite.temporary_folder_faults()
        suite.closed_pipe()
        large = suite.large_reference()
        suite.resume_outputs()
        if large is not None:
            suite.closed_standard_descriptors(large)
            suite.signals(large)
            suite.two_runs_one_output(large)
            suite.resume_while_writing(large)
            suite.resume_after_a_signal(large)
    print("faults: %d failed" % suite.failures)
    return 1 if suite.failures else 0


if __name__ == "__main__":
    sys.exit(main())
