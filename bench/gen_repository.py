#!/usr/bin/env python3
"""Writes a large stand-in repository (repository.json and its content) for load benchmarks.

One project holds --folders folders; the files are spread over them, each with
--revisions revisions. Revision times rise by two seconds per revision across the whole
repository, authors rotate, and neighbouring revisions share a comment now and then so the
dump driver has groups to join. --latency-checkout and --latency-enum make the stand-in wait
as a networked server would, for measurements of parallel check-outs.
"""
import argparse
import datetime
import json
import os
import sys


def dos_time(moment):
    """Packs a local date and time into the signed 32-bit MS-DOS form."""
    value = (((moment.year - 1980) << 9 | moment.month << 5 | moment.day) << 16
             | moment.hour << 11 | moment.minute << 5 | moment.second // 2)
    return value - (1 << 32) if value >= 1 << 31 else value


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="repository folder to create or overwrite")
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--revisions", type=int, default=100, help="revisions per file")
    parser.add_argument("--folders", type=int, default=50)
    parser.add_argument("--content-size", type=int, default=64, help="bytes per revision")
    parser.add_argument("--content", choices=["text", "shared", "files"], default="text",
                        help="inline text per revision, one shared small content file, or a "
                        "content file per revision")
    parser.add_argument("--labels", type=int, default=20)
    parser.add_argument("--authors", type=int, default=8)
    parser.add_argument("--first-id", type=int, default=1,
                        help="first ID; 2147483648 puts every ID above the signed range")
    parser.add_argument("--latency-checkout", type=int, default=0, metavar="MS",
                        help="the stand-in's wait in every check-out, as a networked server's")
    parser.add_argument("--latency-enum", type=int, default=0, metavar="MS",
                        help="the stand-in's wait in every enumeration call")
    args = parser.parse_args()
    if args.latency_checkout < 0 or args.latency_enum < 0:
        parser.error("a latency is a number of milliseconds, 0 or more")

    os.makedirs(args.output, exist_ok=True)
    start = datetime.datetime(2001, 1, 1, 8, 0, 0)
    authors = ["author%d" % i for i in range(max(1, args.authors))]
    next_id = args.first_id

    def new_id():
        nonlocal next_id
        next_id += 1
        return next_id - 1

    if args.content in ("shared", "files"):
        os.makedirs(os.path.join(args.output, "content"), exist_ok=True)
    if args.content == "shared":
        with open(os.path.join(args.output, "content", "shared.txt"), "wb") as out:
            out.write((b"x" * max(0, args.content_size - 1) + b"\n")[: args.content_size])
        content_field = '"content": "content/shared.txt"'
    project = new_id()
    folders = [project] + [new_id() for _ in range(args.folders)]
    total = args.files * args.revisions

    with open(os.path.join(args.output, "repository.json"), "w", encoding="utf-8") as out:
        write = out.write
        write('{\n"user": "bench",\n')
        # Written only when asked for, so that a repository without waits stays as it was.
        latency = {key: ms for key, ms in (("checkOut", args.latency_checkout),
                                           ("enum", args.latency_enum)) if ms}
        if latency:
            write('"latencyMs": %s,\n' % json.dumps(latency))
        write('"folders": [\n')
        write('{"id": %d, "parent": 0, "name": "Bench"}' % project)
        for index, folder in enumerate(folders[1:]):
            write(',\n{"id": %d, "parent": %d, "name": "folder%d"}' % (folder, project, index))
        write('\n],\n"files": [\n')
        for f in range(args.files):
            file_id = new_id()
            parent = folders[f % len(folders)]
            write('%s{"id": %d, "parent": %d, "name": "file%d.txt", "revisions": [\n'
                  % ("" if f == 0 else ",\n", file_id, parent, f))
            for r in range(args.revisions):
                # Revision r of every file comes after revision r - 1 of every file.
                serial = r * args.files + f
                moment = start + datetime.timedelta(seconds=2 * serial)
                # Runs of three neighbours in time share author and comment.
                author = authors[serial // 3 % len(authors)]
                comment = "Change %d of %s" % (serial // 3, author)
                if args.content == "text":
                    body = ("r%d " % serial).ljust(args.content_size, "x")[: args.content_size]
                    content = '"text": %s' % json.dumps(body)
                elif args.content == "files":
                    # A file of its own per revision: the stand-in then holds no text in
                    # memory, as the real client holds none.
                    name = "content/r%d.txt" % serial
                    body = ("r%d " % serial).ljust(args.content_size, "x")[: args.content_size]
                    with open(os.path.join(args.output, name), "w", encoding="ascii") as text:
                        text.write(body)
                    content = '"content": "%s"' % name
                else:
                    content = content_field
                write('%s{"id": %d, "name": "1.%d", "author": "%s", "comments": "%s", '
                      '"dosTime": %d, %s}'
                      % ("" if r == 0 else ",\n", new_id(), r + 1, author, comment,
                         dos_time(moment), content))
            write("\n]}")
        write('\n],\n"labels": [\n')
        for l in range(args.labels):
            serial = (l + 1) * total // max(1, args.labels) - 1
            moment = start + datetime.timedelta(seconds=2 * serial + 1)
            write('%s{"id": %d, "name": "LABEL_%d", "comments": "Label %d", "dosTime": %d}'
                  % ("" if l == 0 else ",\n", new_id(), l, l, dos_time(moment)))
        write("\n]\n}\n")
    print("%s: project %d, %d folders, %d files, %d revisions, %d labels"
          % (args.output, project, len(folders) - 1, args.files, total, args.labels),
          file=sys.stderr)
    print(project)


if __name__ == "__main__":
    main()
