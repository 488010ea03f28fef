"""Running varnel-cli on a stand-in repository, in a folder of its own."""

import argparse
import os
import shlex
import shutil
import subprocess
import tempfile

import checker
import tcmodel

CLIENT_LIBRARIES = ("GPVMain.Dll", "GPVCCore.Dll")
SUCCESS = "Conversion finished successfully"
ABORTED = "Conversion aborted"
LOAD_FAILED = "Loading TC data failed"
WRITE_FAILED = "Writing SVN dump failed"
GIT_WRITE_FAILED = "Writing the Git stream failed"
OUTCOMES = (SUCCESS, LOAD_FAILED, WRITE_FAILED, GIT_WRITE_FAILED, ABORTED)
# Lines of level 1 and above that every run writes.
PROGRESS = ("TCVcsCurrentConnection()=", "Listing ", "Writing SVN Revision ")


def seed_parser(default_seeds):
    """The arguments of a test over seeded random histories:
    CLI BINDIR [--seeds N] [--first-seed S] [--seed S]; chosen_seeds() reads the seeds."""
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("bin_dir")
    parser.add_argument("--seeds", type=int, default=default_seeds)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--seed", type=int, action="append", help="run only this seed")
    return parser


def chosen_seeds(args):
    return args.seed or range(args.first_seed, args.first_seed + args.seeds)


class Run:
    def __init__(self, command, env, completed):
        self.command = command
        self.env = env
        self.rc = completed.returncode
        self.stdout = (completed.stdout or b"").decode("utf-8", "replace")
        self.stderr = (completed.stderr or b"").decode("utf-8", "replace")
        self.lines = self.stdout.splitlines()

    def outcome_lines(self):
        return [line for line in self.lines if line in OUTCOMES]

    def reproduce(self):
        settings = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in sorted(self.env.items()))
        return "%s %s" % (settings, " ".join(shlex.quote(a) for a in self.command))

    def describe(self):
        return "exit %d\n--- stdout (last lines)\n%s\n--- stderr\n%s\n--- reproduce with\n%s" % (
            self.rc, "\n".join(self.lines[-15:]), self.stderr.strip()[-3000:], self.reproduce())


class Cli:
    """varnel-cli copied with the stand-in libraries into a folder of its own, since it
    reads its mapping files from beside itself."""

    def __init__(self, cli, bin_dir, scratch):
        self.scratch = scratch
        self.folder = os.path.join(scratch, "bin")
        os.makedirs(self.folder, exist_ok=True)
        self.exe = os.path.join(self.folder, "varnel-cli")
        shutil.copy2(cli, self.exe)
        for name in CLIENT_LIBRARIES:
            shutil.copy2(os.path.join(bin_dir, name), os.path.join(self.folder, name))

    def set_maps(self, authormap=None, mimetypes=None):
        for name, data in (("authormap.txt", authormap), ("mimetypes.txt", mimetypes)):
            path = os.path.join(self.folder, name)
            if data is None:
                if os.path.exists(path):
                    os.remove(path)
            else:
                with open(path, "wb") as out:
                    out.write(data)

    def run(self, repository, roots, output=None, temp=None, verbosity=1, extra=(), env=None,
            exe=None, timeout=300, stdout=subprocess.PIPE, preexec_fn=None):
        started = self.start(repository, roots, output, temp, verbosity, extra, env, exe,
                             stdout, preexec_fn)
        return started.finish(timeout)

    def start(self, repository, roots, output=None, temp=None, verbosity=1, extra=(), env=None,
              exe=None, stdout=subprocess.PIPE, preexec_fn=None):
        """Starts varnel-cli without waiting for it; `preexec_fn` runs in the child just
        before the program (to close a standard descriptor, drop a capability)."""
        command = [exe or self.exe]
        for root in roots:
            command += ["--root", str(root)]
        if output is not None:
            command += ["--output", output]
        if temp is not None:
            command += ["--temp", temp]
        command += ["--verbosity", str(verbosity), *extra]
        settings = {"TCSIM_REPOSITORY": repository,
                    # A private registry: no installation folder from elsewhere.
                    "VARNEL_REGISTRY": os.path.join(self.scratch, "registry"),
                    "XDG_CONFIG_HOME": os.path.join(self.scratch, "config")}
        settings.update(env or {})
        full_env = dict(os.environ)
        full_env.update(settings)
        for name, value in list(full_env.items()):
            if value is None:
                del full_env[name]
        settings = {k: v for k, v in settings.items() if v is not None}
        process = subprocess.Popen(command, env=full_env, stdout=stdout, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, preexec_fn=preexec_fn)
        return Started(command, settings, process)


class Started:
    """A varnel-cli that is running."""

    def __init__(self, command, settings, process):
        self.command = command
        self.settings = settings
        self.process = process

    def finish(self, timeout=300):
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        return Run(self.command, self.settings,
                   subprocess.CompletedProcess(self.command, self.process.returncode, out, err))


class Sentinels:
    """Files in the temporary directory that share the beginnings of the checked-out names
    (even the very names): a run must neither read, change nor delete them."""

    # Made afresh by every run, so that no source file (this one is converted too) holds it.
    MARK = b"SENTINEL-" + os.urandom(8).hex().encode()

    def __init__(self, temp, file_names):
        self.temp = temp
        self.entries = {}
        for index, name in enumerate(sorted(set(file_names))[:40]):
            stem = name.rpartition(".")[0] if "." in name else name
            for entry in (name, stem + ".sentinel", stem + "~%d" % index):
                if entry and entry not in (".", "..") and "/" not in entry:
                    self.entries[entry] = self.MARK + b" " + entry.encode("utf-8")
        os.makedirs(os.path.join(temp, "sub.sentinel"), exist_ok=True)
        self.entries[os.path.join("sub.sentinel", "inner")] = self.MARK + b" inner"
        for entry, data in self.entries.items():
            with open(os.path.join(temp, entry), "wb") as out:
                out.write(data)

    def problems(self, dump_path=None, allowed=()):
        found = []
        for entry, data in self.entries.items():
            path = os.path.join(self.temp, entry)
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        found.append("sentinel %s was changed" % entry)
            except OSError:
                found.append("sentinel %s was removed" % entry)
        top = {e.split(os.sep)[0] for e in self.entries} | set(allowed)
        for entry in os.listdir(self.temp):
            if entry not in top:
                found.append("left in the temporary directory: %s" % entry)
        if dump_path and os.path.exists(dump_path):
            with open(dump_path, "rb") as f:
                if self.MARK in f.read():
                    found.append("a sentinel's content is in the dump")
        return found


def file_names(repo):
    names = []
    for f in repo.get("files", []):
        names.append(tcmodel.ansi(f["name"]))
        for revision in f.get("revisions", []):
            names += [tcmodel.ansi(a["name"]) for a in revision.get("also", [])]
    return names


def convert_and_check(cli, repository, roots, workdir, authormap=None, mimetypes=None,
                      verbosity=1, sentinels=True):
    """Runs one conversion and checks it against the model; returns (problems, run)."""
    repo = tcmodel.load_repository(repository)
    expected = tcmodel.expect(repo, repository, roots,
                              tcmodel.MappingFile(authormap) if authormap is not None else None,
                              tcmodel.MappingFile(mimetypes) if mimetypes is not None else None)
    temp = tempfile.mkdtemp(prefix="tmp.é", dir=workdir)
    guard = Sentinels(temp, file_names(repo)) if sentinels else None
    output = os.path.join(workdir, "out.svndump")
    cli.set_maps(authormap, mimetypes)
    run = cli.run(repository, roots, output=output, temp=temp, verbosity=verbosity)
    problems = []
    if expected.outcome == "nofiles":
        if run.rc != 1 or run.outcome_lines() != [LOAD_FAILED] or "No files to convert" \
                not in run.lines:
            problems.append("expected \"No files to convert\" and %r with exit 1" % LOAD_FAILED)
        if os.path.exists(output):
            problems.append("an output file was written although loading failed")
    else:
        if run.rc != 0 or run.outcome_lines() != [SUCCESS]:
            problems.append("expected %r with exit 0" % SUCCESS)
        progress = [line for line in run.lines if line.startswith(PROGRESS)]
        if verbosity == 0 and progress:
            problems.append("verbosity 0 logged progress: %r" % progress[:3])
        if not problems:
            problems += checker.check_dump(expected, output, workdir)
    if guard:
        problems += guard.problems(output)
    return problems, run
