#!/usr/bin/env python3
"""The proofs that nothing was lost: --verify holds each check-out against the client's size
and CRC, --checksums gives texts digests that svnadmin load verifies, --audit tells where
every file revision and label went. Subversion judges each.

    proof_test.py CLI BINDIR [--seeds N]
"""

import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import zlib

import e2elib
import randrepo
import svncheck
import tcmodel
from e2elib import SUCCESS, WRITE_FAILED

CRC_NOTE = "The client's CRC is not a CRC-32 of the content"
COUNT_LINE = ("file revisions were checked out with another size or CRC than the client "
              "reports for them")


def repository():
    """Six check-outs in a folder below the root, more than the client's CRC is judged on."""
    def revision(rid, name, time, text):
        return {"id": rid, "name": name, "author": "ann", "comments": "c" + name,
                "time": time, "text": text}
    return {
        "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "s"}],
        "files": [
            {"id": 10, "parent": 2, "name": "a.txt", "revisions": [
                revision(100, "1.1", "2010-01-01T10:00:00", "alpha one\n"),
                revision(101, "1.2", "2010-01-02T10:00:00", "alpha two\n"),
                revision(102, "1.3", "2010-01-03T10:00:00", "alpha three\n")]},
            {"id": 11, "parent": 2, "name": "b.txt", "revisions": [
                revision(110, "1.1", "2010-01-01T11:00:00", "beta one\n"),
                revision(111, "1.2", "2010-01-04T10:00:00", "beta two\n")]},
            {"id": 12, "parent": 2, "name": "c.txt", "revisions": [
                revision(120, "1.1", "2010-01-05T10:00:00", "gamma\n")]},
        ],
        "labels": [{"id": 900, "name": "L1", "comments": "", "time": "2010-01-03T12:00:00"}],
    }


def revisions_of(repo):
    return [(f, r) for f in repo["files"] for r in f["revisions"]]


def crc_of(r):
    return zlib.crc32(r["text"].encode())


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what, run=None):
        if not condition:
            self.failures.append(what + ("\n" + run.describe() if run else ""))


def convert(cli, work, name, repo, extra):
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "temp"))
    with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as out:
        json.dump(repo, out)
    output = os.path.join(folder, "out.svndump")
    run = cli.run(folder, [1], output=output, temp=os.path.join(folder, "temp"), extra=extra)
    return run, output, folder


def every_revision_loaded(checks, name, repo, output, folder, run):
    """The dump loads and holds every revision's content, the disagreeing ones included."""
    try:
        svncheck.load(output, os.path.join(folder, "svn"))
    except svncheck.LoadError as e:
        checks.expect(False, "%s: the dump does not load: %s" % (name, e), run)
        return
    held = svncheck.contents_ever(os.path.join(folder, "svn"))
    for f, r in revisions_of(repo):
        checks.expect(r["text"].encode() in held.get("trunk/s/" + f["name"], set()),
                      "%s: %s %s is not in the dump" % (name, f["name"], r["name"]))


def verify_cases(checks, cli, work):
    # (name, change to the repository, the lines expected at level 0, exit status)
    def alter(fid, rid, **keys):
        def change(repo):
            for f, r in revisions_of(repo):
                if f["id"] == fid and r["id"] == rid:
                    r.update(keys)
        return change

    def other_kind(repo):
        for _, r in revisions_of(repo):
            r["reportedCrc"] = crc_of(r) ^ 0xFFFFFFFF
        alter(12, 120, reportedSize=99)(repo)

    def too_few(repo):
        del repo["files"][1:]
        for _, r in revisions_of(repo):
            r["reportedCrc"] = 7

    crc_a12 = zlib.crc32(b"alpha two\n")
    cases = [
        ("size", alter(10, 101, reportedSize=99),
         ["The check-out of $/P/s/a.txt revision 1.2 (ID 101) holds 10 bytes where the client "
          "reports 99", "1 " + COUNT_LINE], 1),
        ("crc", alter(11, 111, reportedCrc=7),
         ["The check-out of $/P/s/b.txt revision 1.2 (ID 111) has the CRC-32 0x%08X where the "
          "client reports 0x00000007" % zlib.crc32(b"beta two\n"), "1 " + COUNT_LINE], 1),
        ("crc in the sample", alter(10, 100, reportedCrc=crc_a12),
         ["The check-out of $/P/s/a.txt revision 1.1 (ID 100) has the CRC-32 0x%08X where the "
          "client reports 0x%08X" % (zlib.crc32(b"alpha one\n"), crc_a12), "1 " + COUNT_LINE], 1),
        ("other kind of CRC", other_kind,
         [CRC_NOTE, "The check-out of $/P/s/c.txt revision 1.1 (ID 120) holds 6 bytes where the "
          "client reports 99", "1 " + COUNT_LINE], 1),
        # Fewer check-outs than the sample: another kind of sum cannot be told from damage.
        ("too few check-outs to judge the CRC", too_few,
         ["The check-out of $/P/s/a.txt revision 1.%d (ID %d) has the CRC-32 0x%08X where the "
          "client reports 0x00000007" % (n + 1, 100 + n, zlib.crc32(text))
          for n, text in enumerate((b"alpha one\n", b"alpha two\n", b"alpha three\n"))] +
         ["3 " + COUNT_LINE], 1),
        ("all agree", lambda repo: None, [], 0),
    ]
    for name, change, expected, status in cases:
        repo = repository()
        change(repo)
        run, output, folder = convert(cli, work, "verify " + name, repo, ["--verify"])
        found = [CRC_NOTE if line.startswith(CRC_NOTE) else line for line in run.lines
                 if line.startswith(("The check-out of", CRC_NOTE)) or COUNT_LINE in line]
        checks.expect(found == expected,
                      "verify %s: lines %r, expected %r" % (name, found, expected), run)
        checks.expect(run.rc == status and run.outcome_lines() ==
                      [SUCCESS if status == 0 else WRITE_FAILED],
                      "verify %s: exit %d, expected %d" % (name, run.rc, status), run)
        summary = [l for l in run.lines if l.startswith("Wrote ")]
        kind = "sizes (its CRC is not a CRC-32)" if CRC_NOTE in expected else "sizes and CRC-32s"
        said = "verified %d check-outs against the client's %s" % (len(revisions_of(repo)), kind)
        checks.expect(summary and said in summary[0],
                      "verify %s: summary %r" % (name, summary), run)
        every_revision_loaded(checks, "verify " + name, repo, output, folder, run)


def checksum_cases(checks, cli, work):
    repo = repository()
    # Texts of every size are summed: small ones after they are buffered, beside larger ones
    # summed first, one of them larger than the output's buffer.
    large = ("large text %d\n" * 30000) % tuple(range(30000))
    repo["files"].append({"id": 13, "parent": 2, "name": "d.txt", "revisions": [
        {"id": 130, "name": "1.1", "author": "ann", "comments": "large", "time":
         "2010-01-06T10:00:00", "text": large[:300000]},
        {"id": 131, "name": "1.2", "author": "ann", "comments": "larger", "time":
         "2010-01-07T10:00:00", "text": large * 5}]})
    run, output, folder = convert(cli, work, "checksums", repo, ["--checksums"])
    checks.expect(run.rc == 0, "checksums: the run failed", run)
    with open(output, "rb") as f:
        dump = f.read()
    text = b"alpha three\n"
    checks.expect(dump.count(b"Text-content-md5: ") == 8 and
                  dump.count(b"Text-content-sha1: ") == 8, "checksums: not on every text node")
    flipped = dump.replace(text, b"alpha thre3\n", 1)
    last = dump.rindex(b"large text 29999\n")
    flipped_large = dump[:last] + b"LARGE" + dump[last + 5:]
    cases = [("as written", dump, True), ("one byte flipped", flipped, False),
             ("large text flipped", flipped_large, False),
             # Without its digests the same damage loads: the digests are what refuse it.
             ("flipped, no digests", b"\n".join(
                 line for line in flipped.split(b"\n")
                 if not line.startswith((b"Text-content-md5: ", b"Text-content-sha1: "))),
              True)]
    for name, data, loads in cases:
        path = os.path.join(folder, name + ".svndump")
        with open(path, "wb") as f:
            f.write(data)
        try:
            svncheck.load(path, os.path.join(folder, "svn " + name))
            loaded, error = True, ""
        except svncheck.LoadError as e:
            loaded, error = False, str(e)
        checks.expect(loaded == loads, "checksums %s: loaded %s (%s)" % (name, loaded, error))
        if not loads:
            checks.expect("checksum" in error.lower(),
                          "checksums %s: refused for another reason: %s" % (name, error))


def read_audit(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def svnlook_cat(repo, revision, path):
    return subprocess.run(["svnlook", "cat", "-r", str(revision), repo, path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout


def unescape(cell):
    return cell.replace("\\t", "\t").replace("\\n", "\n").replace("\\r", "\r").replace(
        "\\\\", "\\")


def audit_cases(checks, cli, work, seeds):
    for seed in seeds:
        case = randrepo.generate(seed)
        folder = os.path.join(work, "audit-%d" % seed)
        repository_dir = os.path.join(folder, "repository")
        case.write(repository_dir)
        repo = tcmodel.load_repository(repository_dir)
        expected = tcmodel.expect(repo, repository_dir, case.roots)
        if expected.outcome != "ok":
            continue
        cli.set_maps(case.authormap, case.mimetypes)
        temp = os.path.join(folder, "temp")
        os.makedirs(temp)
        output = os.path.join(folder, "out.svndump")
        audit = os.path.join(folder, "audit.tsv")
        run = cli.run(repository_dir, case.roots, output=output, temp=temp,
                      extra=["--audit", audit, "--verify", "--checksums"])
        name = "audit seed %d" % seed
        checks.expect(run.rc == 0 and os.path.exists(audit) and
                      not os.path.exists(audit + ".tmp"), name + ": run or file", run)
        if run.rc != 0 or not os.path.exists(audit):
            continue
        svn = os.path.join(folder, "svn")
        svncheck.load(output, svn)
        history = svncheck.history(svn)
        rows = read_audit(audit)
        revisions = [r for r in rows if r["Kind"] == "file revision"]
        labels = [r for r in rows if r["Kind"] == "label"]
        contents = {rid: content for _, content, _, rid in expected.checkins}
        checks.expect(sorted(int(r["Revision ID"]) for r in revisions) == sorted(contents),
                      name + ": not one row per file revision")
        checks.expect(len(labels) == len(repo.get("labels", [])), name + ": not one row per label")
        for row in revisions:
            content = contents.get(int(row["Revision ID"]))
            where = "%s: %s %s" % (name, row["TC path"], row["Name"])
            checks.expect(row["Outcome"] in ("written", "written under another name"),
                          where + ": outcome " + row["Outcome"])
            held = svnlook_cat(svn, row["Held in"], unescape(row["Output path or tag"]))
            checks.expect(held == content, where + ": r%s %s does not hold its content" % (
                row["Held in"], row["Output path or tag"]))
            checks.expect(row["Checked-out size"] == str(len(content)) and
                          row["Checked-out CRC"] == "0x%08X" % zlib.crc32(content) and
                          row["Reported CRC"] == row["Checked-out CRC"],
                          where + ": size or CRC columns")
        for row in labels:
            tag = "/tags/" + unescape(row["Output path or tag"])
            copies = history[int(row["Held in"])]["copies"] if row["Held in"] else {}
            checks.expect(copies.get(tag) == ("/trunk", int(row["Copies"] or -1)) and
                          row["Outcome"] == "written",
                          "%s: label %s: r%s copies %r" % (name, row["Name"], row["Held in"],
                                                           copies))


def audit_outcomes(checks, cli, work):
    """Every outcome but the mismatches (which the verify cases see) in one run that fails."""
    repo = repository()
    for f, r in revisions_of(repo):
        if r["id"] == 102:
            r["writtenAs"] = ""
        if r["id"] == 111:
            r["checkOutError"] = -1001
    # Letter case folded onto the path a.txt holds already.
    repo["files"].append({"id": 13, "parent": 2, "name": "A.TXT", "revisions": [
        {"id": 130, "name": "1.1", "author": "bob", "comments": "caps",
         "time": "2010-01-01T12:00:00", "text": "caps\n"}]})
    folder = os.path.join(work, "audit outcomes")
    audit = os.path.join(folder, "audit.tsv")
    run, _, _ = convert(cli, work, "audit outcomes", repo, ["--audit", audit])
    checks.expect(run.rc == 1 and run.outcome_lines() == [WRITE_FAILED],
                  "audit outcomes: the run did not fail", run)
    if not os.path.exists(audit):
        checks.expect(False, "audit outcomes: no audit after a failed run", run)
        return
    found = {(row["Kind"], row["Revision ID"] or row["Name"]): (row["Outcome"], row["Held in"])
             for row in read_audit(audit)}
    expected = {("file revision", "100"): ("written", "1"),
                ("file revision", "110"): ("written", "1"),
                ("file revision", "130"): ("written under another name", "2"),
                ("file revision", "101"): ("written", "3"),
                ("file revision", "102"): ("no file produced", "4"),
                ("label", "L1"): ("written", "5"),
                ("file revision", "111"): ("check-out failed", ""),
                ("file revision", "120"): ("not reached", "")}
    checks.expect(found == expected, "audit outcomes: %r, expected %r" % (found, expected), run)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("bin_dir")
    parser.add_argument("--seeds", type=int, default=4)
    args = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="varnel-proof-") as work:
        cli = e2elib.Cli(args.cli, args.bin_dir, work)
        verify_cases(checks, cli, work)
        checksum_cases(checks, cli, work)
        audit_cases(checks, cli, work, range(1, args.seeds + 1))
        audit_outcomes(checks, cli, work)
    for failure in checks.failures:
        print("FAIL " + failure)
    print("proof: %d failures" % len(checks.failures))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
