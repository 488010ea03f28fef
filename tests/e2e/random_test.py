#!/usr/bin/env python3
"""Seeded random conversions: random stand-in repositories (odd and non-ASCII names, names
that differ only in case, check-outs that leave several files, empty and binary files,
labels everywhere, overlapping roots, author and MIME maps), each converted by varnel-cli
and judged by Subversion against the model.

    random_test.py CLI BINDIR [--seeds N] [--first-seed S] [--seed S] [--keep DIR]

A failing seed prints the command line that reproduces it.
"""

import os
import shlex
import shutil
import sys
import tempfile
import time

import e2elib
import randrepo


def run_seed(cli, seed, scratch):
    case, workdir, repository = randrepo.write_seed(seed, scratch)
    problems, run = e2elib.convert_and_check(cli, repository, case.roots, workdir,
                                             case.authormap, case.mimetypes, case.verbosity)
    return problems, run, workdir


def main():
    parser = e2elib.seed_parser(12)
    parser.add_argument("--keep", help="copy the folders of failing seeds here")
    args = parser.parse_args()
    seeds = e2elib.chosen_seeds(args)

    failed = []
    started = time.time()
    revisions = 0
    with tempfile.TemporaryDirectory(prefix="varnel-random-") as scratch:
        cli = e2elib.Cli(args.cli, args.bin_dir, scratch)
        for seed in seeds:
            problems, run, workdir = run_seed(cli, seed, scratch)
            revisions += sum(1 for line in run.lines if line.startswith("Writing SVN Revision"))
            if problems:
                failed.append(seed)
                print("FAIL seed %d" % seed)
                for problem in problems[:20]:
                    print("  " + problem)
                print(run.describe())
                print("  reproduce the whole case with:\n  %s %s %s %s --seed %d" % (
                    shlex.quote(sys.executable), shlex.quote(os.path.abspath(__file__)),
                    shlex.quote(args.cli), shlex.quote(args.bin_dir), seed))
                if args.keep:
                    shutil.copytree(workdir, os.path.join(args.keep, "seed-%d" % seed),
                                    dirs_exist_ok=True)
            shutil.rmtree(workdir, ignore_errors=True)
    count = len(list(seeds))
    print("random: %d seeds, %d failed %s, %d dump revisions logged, %.1f s" % (
        count, len(failed), failed, revisions, time.time() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
