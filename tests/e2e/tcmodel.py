"""What a conversion of a stand-in repository must yield, worked out independently.

Reads a repository.json (the stand-in's format) and predicts, for a list of roots and the
two mapping files, the dump's revisions in order: their properties, the paths each one adds
or changes, the trunk's files after every revision and the content of every tag.
"""

import base64
import datetime
import json
import os

# ---------------------------------------------------------------------------- text


def ansi(text):
    """The text after a trip through the client's code page (CP1252 here)."""
    return text.encode("cp1252", "replace").decode("cp1252")


def svn_text(text):
    """A revision property as Subversion accepts it: line ends are LF."""
    return text.replace("\r\n", "\n").replace("\r", "\n")


def is_control(ch):
    return ord(ch) < 32 or ord(ch) == 127


def path_segment(name):
    """A folder, file or tag name as one path segment of the dump."""
    name = "".join("_" if ch == "/" or is_control(ch) else ch for ch in name)
    return "_" if name in ("", ".", "..") else name


def fold(text):
    return text.upper()


# ---------------------------------------------------------------------------- times


def pack_dos(when):
    value = ((when.year - 1980) << 25 | when.month << 21 | when.day << 16 | when.hour << 11
             | when.minute << 5 | when.second // 2)
    return value - (1 << 32) if value >= 1 << 31 else value


def unpack_dos(value):
    """The date and time of a packed value, or None when it is no valid date."""
    value &= 0xFFFFFFFF
    try:
        return datetime.datetime(1980 + (value >> 25), (value >> 21) & 15, (value >> 16) & 31,
                                 (value >> 11) & 31, (value >> 5) & 63, (value & 31) * 2)
    except ValueError:
        return None


def parse_time(text):
    when = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S")
    return when.replace(second=when.second - when.second % 2)


def dos_time(entry):
    if "dosTime" in entry:
        return entry["dosTime"]
    return pack_dos(parse_time(entry["time"]))


# ---------------------------------------------------------------------------- mapping files


class MappingFile:
    """name=value lines; a look-up ignores case and the last line of a name wins."""

    def __init__(self, data=None):
        self.index = {}
        if data is None:
            return
        if data.startswith(b"\xff\xfe"):
            text = data[2:].decode("utf-16-le", "replace")
        elif data.startswith(b"\xfe\xff"):
            text = data[2:].decode("utf-16-be", "replace")
        elif data.startswith(b"\xef\xbb\xbf"):
            text = data[3:].decode("utf-8", "replace")
        else:
            # Without a mark: UTF-8 when the bytes up to the first NUL are UTF-8 beyond ASCII.
            data = data.split(b"\0", 1)[0]
            try:
                text = data.decode("utf-8") if not data.isascii() else None
            except UnicodeDecodeError:
                text = None
            if text is None:
                text = data.decode("cp1252", "replace")
        text = text.split("\0", 1)[0]
        lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        for line in lines:
            if "=" in line:
                name, value = line.split("=", 1)
                self.index[fold(name)] = value

    def find(self, name):
        return self.index.get(fold(name))


def author_for(authormap, user):
    found = authormap.find(user)
    # A tab ends the author: the user's time zone may follow it.
    return user if found is None else found.split("\t", 1)[0]


def mime_type_for(mimemap, name):
    marks = [name.rfind(ch) for ch in ".\\:"]
    last = max(marks)
    if last < 0 or name[last] != ".":
        return ""
    return mimemap.find(name[last + 1:]) or ""


# ---------------------------------------------------------------------------- repository


def load_repository(folder):
    with open(os.path.join(folder, "repository.json"), encoding="utf-8") as f:
        return json.load(f)


def content_bytes(entry, folder):
    if "text" in entry:
        return entry["text"].encode("utf-8")
    if "base64" in entry:
        return base64.b64decode(entry["base64"])
    if "content" in entry:
        with open(os.path.join(folder, entry["content"]), "rb") as f:
            return f.read()
    return b""


class Expectation:
    """The predicted outcome of one conversion.

    checkins: every file revision with its path (see check_ins). outcome: "ok" or "nofiles". revisions: one dict per dump revision after revision 0,
    with kind ("group" or "tag"), log, author, date, changes ({path: "A"|"M"}, paths with a
    leading "/") and, for tags, the label's base name. trunk_after[i]: {path: (bytes,
    svn:mime-type)} of trunk after revision i + 1 (paths relative to trunk).
    """

    def __init__(self):
        self.outcome = "ok"
        self.revision0_date = None
        self.revisions = []
        self.trunk_after = []
        self.checkins = []


def check_ins(loaded_files, folders_by_id, roots, folder):
    """Every file revision, without regard to grouping: (path below the repository root,
    content, unsigned packed time, revision ID), each file once."""
    found, seen = [], set()
    for f in loaded_files:
        if f["id"] in seen:
            continue
        seen.add(f["id"])
        path = "/".join(["trunk"] + trunk_dir(f["parent"], folders_by_id, roots)
                        + [path_segment(ansi(f["name"]))])
        for revision in f["revisions"]:
            found.append((path, content_bytes(revision, folder), packed_time(revision),
                          revision["id"] & 0xFFFFFFFF))
    return found


def packed_time(entry):
    """The packed time as the order compares it: unsigned, so 2044 and later come last."""
    return dos_time(entry) & 0xFFFFFFFF


def order_files_within_ticks(entries):
    """Within each run of equal time, each file's revisions take their places by ID."""
    result = list(entries)
    start = 0
    while start < len(result):
        end = start
        while end < len(result) and result[end][0] == result[start][0]:
            end += 1
        places = {}
        for index in range(start, end):
            places.setdefault(result[index][4]["id"], []).append(index)
        for indexes in places.values():
            own = sorted((result[i] for i in indexes), key=lambda e: e[5]["id"] & 0xFFFFFFFF)
            for index, entry in zip(indexes, own):
                result[index] = entry
        start = end
    return result


def joins(group, entry, label_times):
    """Whether `entry` joins the group that ends just before it."""
    if group[0][1:3] != entry[1:3]:
        return False
    # A second revision of a file would hide the first (the same one twice is no second).
    if any(e[4]["id"] == entry[4]["id"] and e[5]["id"] != entry[5]["id"] for e in group):
        return False
    # No revision holds check-ins from both sides of a label's time.
    previous = group[-1][0]
    return not any(previous <= when < entry[0] for when in label_times)


def descendants(repo, root):
    children = {}
    for folder in repo.get("folders", []):
        children.setdefault(folder["parent"], []).append(folder)
    found, stack = [], [root]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child["id"])
    return found


def trunk_dir(folder_id, folders_by_id, roots):
    """The folder's directory below trunk, as a list of segments."""
    segments = []
    while folder_id != 0 and folder_id not in roots and folder_id in folders_by_id:
        folder = folders_by_id[folder_id]
        segments.append(path_segment(ansi(folder["name"])))
        folder_id = folder["parent"]
    return list(reversed(segments))


def expect(repo, folder, roots, authormap=None, mimemap=None):
    """Predicts the conversion of repository `repo` (stored in `folder`) for `roots`."""
    authormap = authormap or MappingFile()
    mimemap = mimemap or MappingFile()
    result = Expectation()
    root_set = set(roots)

    loaded_folders, loaded_files = [], []
    files_by_folder = {}
    for f in repo.get("files", []):
        files_by_folder.setdefault(f["parent"], []).append(f)
    for index, root in enumerate(roots):
        below = descendants(repo, root)
        loaded_folders += below
        scope = {root} | {f["id"] for f in below}
        loaded_files += [f for f in repo.get("files", []) if f["parent"] in scope]
        if index == 0 and not loaded_files:
            result.outcome = "nofiles"
            return result
    folders_by_id = {f["id"]: f for f in loaded_folders}
    loaded_files.sort(key=lambda f: f["id"] & 0xFFFFFFFF)
    result.checkins = check_ins(loaded_files, folders_by_id, root_set, folder)

    # Revisions in delivery order, then ordered by time (unsigned), author, comment,
    # delivery; then within each tick each file's revisions take their places by ID.
    entries = []
    for f in loaded_files:
        for revision in f["revisions"]:
            entries.append((packed_time(revision), ansi(revision.get("author", "")),
                            ansi(revision.get("comments", "")), len(entries), f, revision))
    entries.sort(key=lambda e: e[:4])
    if not entries:
        raise ValueError("no file revisions: the outcome is left open")
    entries = order_files_within_ticks(entries)

    label_times = sorted(packed_time(label) for label in repo.get("labels", []))
    groups = []
    for entry in entries:
        if groups and joins(groups[-1], entry, label_times):
            groups[-1].append(entry)
        else:
            groups.append([entry])

    labels = [(packed_time(label), position, label)
              for position, label in enumerate(repo.get("labels", []))]
    slots = [[] for _ in groups]  # labels written after each group
    for when, position, label in labels:
        reached = sum(1 for g in groups if g[0][0] <= when)
        slots[max(reached, 1) - 1].append((when, position, label))
    for slot in slots:
        slot.sort(key=lambda item: item[:2])

    result.revision0_date = unpack_dos(entries[0][0])
    added = set()  # folded trunk paths, directories ending in "/"
    trunk = {}
    for group, slot in zip(groups, slots):
        first = group[0]
        changes = {}
        if not result.revisions:
            changes["/trunk"] = "A"
        for _, _, _, _, f, revision in group:
            segments = trunk_dir(f["parent"], folders_by_id, root_set)
            for depth in range(1, len(segments) + 1):
                directory = "/".join(segments[:depth])
                if fold(directory + "/") not in added:
                    added.add(fold(directory + "/"))
                    changes.setdefault("/trunk/" + directory, "A")
            produced = [(ansi(f["name"]), content_bytes(revision, folder))]
            produced += [(ansi(also["name"]), content_bytes(also, folder))
                         for also in revision.get("also", [])]
            for name, data in produced:
                path = "/".join(segments + [path_segment(name)])
                if fold(path) in added:
                    changes.setdefault("/trunk/" + path, "M")
                    mime = trunk[path][1]
                    if not data:
                        # A version 1 dump node with a Content-length but no property or
                        # text length is the old form whose block replaces the properties.
                        mime = ""
                else:
                    added.add(fold(path))
                    changes.setdefault("/trunk/" + path, "A")
                    mime = mime_type_for(mimemap, name)
                trunk[path] = (data, mime)
        result.revisions.append({
            "kind": "group", "log": svn_text(first[2]),
            "author": svn_text(author_for(authormap, first[1])),
            "date": unpack_dos(first[0]), "changes": changes,
            "members": [e[5]["id"] for e in group],
        })
        result.trunk_after.append(dict(trunk))
        for when, _, label in slot:
            # The first tag revision written also adds /tags; the checker knows which.
            result.revisions.append({
                "kind": "tag", "log": svn_text(ansi(label.get("comments", ""))), "author": "",
                "time": when,
                "date": unpack_dos(when), "changes": {},
                "base": path_segment(ansi(label.get("name", ""))),
            })
            result.trunk_after.append(dict(trunk))
    return result
