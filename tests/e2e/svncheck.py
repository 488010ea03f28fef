"""Subversion as the judge: loads a dump with plain `svnadmin load`, then reads back what
the repository holds (revision properties, changed paths, the files of HEAD)."""

import datetime
import os
import subprocess
import xml.etree.ElementTree as ET


class LoadError(Exception):
    pass


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def load(dump_path, repo_path):
    """Creates a repository and loads the dump into it; raises LoadError with svnadmin's text."""
    created = run(["svnadmin", "create", repo_path])
    if created.returncode != 0:
        raise LoadError(created.stderr.decode("utf-8", "replace"))
    with open(dump_path, "rb") as dump:
        # Flushing to disk only costs time here; the loader checks the same either way.
        loaded = run(["svnadmin", "load", "--quiet", "--no-flush-to-disk", repo_path], stdin=dump)
    if loaded.returncode != 0:
        raise LoadError(loaded.stderr.decode("utf-8", "replace").strip())


def parse_svn_date(text):
    return datetime.datetime.strptime(text[:19], "%Y-%m-%dT%H:%M:%S")


def history(repo_path):
    """One dict per revision from 0: number, author, date, log, changes {path: action},
    copies {path: (from path, from revision)}."""
    out = run(["svn", "log", "--xml", "-v", "-r", "0:HEAD", "file://" + os.path.abspath(repo_path)])
    if out.returncode != 0:
        raise LoadError(out.stderr.decode("utf-8", "replace"))
    youngest = int(run(["svnlook", "youngest", repo_path]).stdout)
    # svn log leaves out revision 0, which changes no path.
    date0 = run(["svnlook", "propget", "--revprop", "-r", "0", repo_path, "svn:date"]).stdout
    revisions = [{"number": n, "author": "", "date": None, "log": "", "changes": {},
                  "copies": {}} for n in range(youngest + 1)]
    revisions[0]["date"] = parse_svn_date(date0.decode()) if date0 else None
    for entry in ET.fromstring(out.stdout).iter("logentry"):
        date = entry.findtext("date")
        changes, copies = {}, {}
        for path in entry.iter("path"):
            changes[path.text] = path.get("action")
            if path.get("copyfrom-path"):
                copies[path.text] = (path.get("copyfrom-path"), int(path.get("copyfrom-rev")))
        revisions[int(entry.get("revision"))] = ({
            "number": int(entry.get("revision")),
            "author": entry.findtext("author") or "",
            "date": parse_svn_date(date) if date else None,
            "log": entry.findtext("msg") or "",
            "changes": changes,
            "copies": copies,
        })
    return revisions


def read_dump_records(data):
    """Records of a dump as (headers, props, text), in file order."""
    records = []
    pos = 0
    size = len(data)
    while pos < size:
        if data[pos:pos + 1] == b"\n":
            pos += 1
            continue
        end = data.index(b"\n\n", pos)
        headers = {}
        for line in data[pos:end].decode("utf-8").split("\n"):
            key, _, value = line.partition(": ")
            headers[key] = value
        pos = end + 2
        prop_len = int(headers.get("Prop-content-length", 0))
        text_len = int(headers.get("Text-content-length", 0))
        props = parse_props(data[pos:pos + prop_len]) if prop_len else {}
        text = data[pos + prop_len:pos + prop_len + text_len]
        pos += int(headers.get("Content-length", prop_len + text_len))
        records.append((headers, props, text))
    return records


def parse_props(block):
    props = {}
    pos = 0
    while not block.startswith(b"PROPS-END", pos):
        kind, length = block[pos:block.index(b"\n", pos)].split(b" ")
        pos = block.index(b"\n", pos) + 1
        key = block[pos:pos + int(length)].decode("utf-8")
        pos += int(length) + 1
        kind, length = block[pos:block.index(b"\n", pos)].split(b" ")
        pos = block.index(b"\n", pos) + 1
        props[key] = block[pos:pos + int(length)].decode("utf-8")
        pos += int(length) + 1
    return props


def snapshot(repo_path):
    """The tree of HEAD: {path: (kind, props, bytes)} with paths without a leading "/"."""
    out = run(["svnadmin", "dump", "--quiet", "-r", "HEAD", repo_path])
    if out.returncode != 0:
        raise LoadError(out.stderr.decode("utf-8", "replace"))
    tree = {}
    for headers, props, text in read_dump_records(out.stdout):
        if "Node-path" in headers:
            tree[headers["Node-path"]] = (headers["Node-kind"], props, text)
    return tree


def contents_ever(repo_path):
    """{path: set of contents} that each file path held at the end of some revision."""
    out = run(["svnadmin", "dump", "--quiet", repo_path])
    if out.returncode != 0:
        raise LoadError(out.stderr.decode("utf-8", "replace"))
    held = {}
    for headers, _, text in read_dump_records(out.stdout):
        if headers.get("Node-kind") != "file" or "Node-path" not in headers:
            continue
        path = headers["Node-path"]
        if "Text-content-length" in headers:
            held.setdefault(path, set()).add(text)
        elif headers.get("Node-action") == "add" and "Node-copyfrom-path" not in headers:
            held.setdefault(path, set()).add(b"")
    return held
