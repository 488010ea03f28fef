"""Compares a dump, as Subversion loads it, with what the repository model predicts."""

import os
import re

import svncheck
import tcmodel

SUFFIX = re.compile(r"^(.*)-([0-9]+)$")
# Labels placed after the same group must also follow one another in time, so that dates
# never run backwards. (Delivery order would satisfy the placement alone.)
LABELS_OF_ONE_PLACE_IN_TIME_ORDER = True


def check_dump(expected, dump_path, workdir):
    """A list of problems (empty when the dump is right)."""
    repo = os.path.join(workdir, "svnrepo")
    try:
        svncheck.load(dump_path, repo)
    except svncheck.LoadError as error:
        return ["svnadmin load refused the dump: %s" % error]
    actual = svncheck.history(repo)
    problems = []

    if len(actual) != len(expected.revisions) + 1:
        problems.append("%d revisions after revision 0, expected %d" % (
            len(actual) - 1, len(expected.revisions)))
    if actual and actual[0]["date"] != expected.revision0_date:
        problems.append("r0: date %s, expected %s" % (actual[0]["date"], expected.revision0_date))

    problems += check_revisions(expected, actual)
    problems += check_dates(expected, actual)
    if problems:
        return problems
    head = svncheck.snapshot(repo)
    problems += check_tree(expected, actual, head)
    problems += check_promises(expected, repo, head)
    return problems


def check_promises(expected, repo, head):
    """The two promises, stated from the file revisions alone (no grouping): every file
    revision is the content of its path in some revision; each tag holds, for every file,
    its newest revision at or before the label's time (the highest ID within one tick)."""
    problems = []
    seen = svncheck.contents_ever(repo)
    for path, data, _, revision_id in expected.checkins:
        if data not in seen.get(path, ()):
            problems.append("revision ID %d of %s (%d bytes) is in no revision" % (
                revision_id, path, len(data)))
    first_time = min((when for _, _, when, _ in expected.checkins), default=None)
    for revision in expected.revisions:
        if revision["kind"] != "tag" or not revision.get("tag_path"):
            continue
        when = revision["time"]
        if first_time is not None and when < first_time:
            continue  # older than every revision: it follows revision 1
        newest = {}
        for path, data, made, revision_id in expected.checkins:
            if made <= when and (path not in newest or (made, revision_id) > newest[path][0]):
                newest[path] = ((made, revision_id), data)
        prefix = revision["tag_path"].lstrip("/")
        for path in {c[0] for c in expected.checkins}:
            node = head.get(prefix + path[len("trunk"):])
            if path not in newest:
                if node is not None:
                    problems.append("%s holds %s, made after its label" % (prefix, path))
            elif node is None or node[2] != newest[path][1]:
                problems.append("%s does not hold the newest %s at its label's time" % (
                    prefix, path))
    return problems


def describe(revision):
    return "%s %r" % (revision["kind"], revision.get("base") or revision["log"][:40])


def check_revisions(expected, actual):
    """Properties and changed paths, revision by revision; tags of one slot in any order."""
    problems = []
    position = 0
    revisions = expected.revisions
    first_tag = next((r["number"] for r in actual[1:] if tag_path(r)), None)
    while position < len(revisions):
        # The tags that follow one group form a slot whose order is left open.
        end = position + 1
        if revisions[position]["kind"] == "tag":
            while end < len(revisions) and revisions[end]["kind"] == "tag":
                end += 1
        unassigned = list(range(position, end))
        for number in range(position, end):
            if number + 1 >= len(actual):
                problems.append("r%d missing: %s" % (number + 1, describe(revisions[number])))
                continue
            got = actual[number + 1]
            candidates = [i for i in unassigned
                          if matches(revisions[i], got, number + 1, number + 1 == first_tag)]
            if not candidates:
                problems.append("r%d: got author %r date %s log %r changes %s; expected %s" % (
                    number + 1, got["author"], got["date"], got["log"], sorted(got["changes"]),
                    describe_expected(revisions[unassigned[0]])))
                continue
            taken = candidates[0]
            unassigned.remove(taken)
            revisions[taken]["revision"] = number + 1
            revisions[taken]["tag_path"] = tag_path(got)
        position = end
    problems += check_tag_names(expected)
    return problems


def describe_expected(revision):
    extra = ["/tags/%s (copy)" % revision["base"]] if revision["kind"] == "tag" else []
    return "author %r date %s log %r changes %s" % (
        revision["author"], revision["date"], revision["log"],
        sorted(revision["changes"]) + extra)


def tag_path(got):
    for path in got["copies"]:
        if path.startswith("/tags/"):
            return path
    return None


def matches(revision, got, number, first_tag):
    if (got["author"], got["date"], got["log"]) != (revision["author"], revision["date"],
                                                     revision["log"]):
        return False
    if revision["kind"] == "group":
        return got["changes"] == revision["changes"]
    path = tag_path(got)
    if path is None or got["copies"][path] != ("/trunk", number - 1):
        return False
    others = {p: a for p, a in got["changes"].items() if p != path}
    return others == dict(revision["changes"], **({"/tags": "A"} if first_tag else {})) \
        and got["changes"][path] == "A" and base_of(
        path[len("/tags/"):], revision["base"])


def base_of(name, base):
    """Whether `name` is the tag name `base`, or `base` made unique by a "-N" suffix."""
    if name == base:
        return True
    found = SUFFIX.match(name)
    return bool(found) and found.group(1) == base and int(found.group(2)) >= 2


def check_tag_names(expected):
    problems = []
    tags = [r for r in expected.revisions if r["kind"] == "tag" and r.get("tag_path")]
    seen = {}
    for r in tags:
        key = tcmodel.fold(r["tag_path"])
        if key in seen:
            problems.append("tag paths %s and %s differ only in case" % (seen[key], r["tag_path"]))
        seen[key] = r["tag_path"]
    # A name that no other label shares (ignoring case) is used as it stands.
    bases = [tcmodel.fold(r["base"]) for r in expected.revisions if r["kind"] == "tag"]
    for r in tags:
        base = r["base"]
        clash = bases.count(tcmodel.fold(base)) > 1 or any(
            base_of(tcmodel.fold(base), b) for b in bases if b != tcmodel.fold(base))
        if not clash and r["tag_path"] != "/tags/" + base:
            problems.append("label %r written as %s" % (base, r["tag_path"]))
    return problems


def check_dates(expected, actual):
    """Dates never run backwards, except for labels older than revision 1 placed after it."""
    problems = []
    first_group_date = actual[1]["date"] if len(actual) > 1 else None
    latest = None
    for got in actual[1:]:
        if got["date"] is None:
            problems.append("r%d has no date" % got["number"])
            continue
        if first_group_date and got["date"] < first_group_date and not got["author"]:
            continue  # a label older than every revision
        between_tags = not got["author"] and not actual[got["number"] - 1]["author"]
        if latest and got["date"] < latest and (LABELS_OF_ONE_PLACE_IN_TIME_ORDER
                                                or not between_tags):
            problems.append("r%d dated %s, before r%d's %s" % (
                got["number"], got["date"], got["number"] - 1, latest))
        latest = got["date"]
    return problems


def check_tree(expected, actual, tree):
    """Trunk holds the last content of every file; each tag the content at its place."""
    problems = []
    final = expected.trunk_after[-1] if expected.trunk_after else {}
    problems += compare_files("trunk", final, tree)
    for index, revision in enumerate(expected.revisions):
        if revision["kind"] == "tag" and revision.get("tag_path"):
            prefix = revision["tag_path"].lstrip("/")
            problems += compare_files(prefix, expected.trunk_after[index], tree)
    known = {"trunk", "tags"} | {r["tag_path"].lstrip("/") for r in expected.revisions
                                 if r.get("tag_path")}
    for path in tree:
        if path.split("/")[0] not in ("trunk", "tags"):
            problems.append("unexpected path %s" % path)
        elif path.count("/") == 1 and path.startswith("tags/") and path not in known:
            problems.append("unexpected tag %s" % path)
    return problems


def compare_files(prefix, files, tree):
    problems = []
    expected_dirs = {prefix}
    for path in files:
        parts = path.split("/")
        expected_dirs |= {"/".join([prefix] + parts[:i]) for i in range(1, len(parts))}
    for path, (data, mime) in sorted(files.items()):
        node = tree.get(prefix + "/" + path)
        if node is None:
            problems.append("%s/%s missing" % (prefix, path))
        elif node[0] != "file":
            problems.append("%s/%s is a %s" % (prefix, path, node[0]))
        else:
            if node[2] != data:
                problems.append("%s/%s holds %d bytes %r..., expected %d bytes %r..." % (
                    prefix, path, len(node[2]), node[2][:30], len(data), data[:30]))
            if node[1].get("svn:mime-type", "") != mime:
                problems.append("%s/%s has svn:mime-type %r, expected %r" % (
                    prefix, path, node[1].get("svn:mime-type", ""), mime))
    for path, node in tree.items():
        if not path.startswith(prefix + "/"):
            continue
        relative = path[len(prefix) + 1:]
        if node[0] == "file" and relative not in files:
            problems.append("%s is not expected" % path)
        if node[0] == "dir" and path not in expected_dirs:
            problems.append("directory %s is not expected" % path)
    return problems
