"""Random stand-in repositories, reproducible from a seed.

A case is a repository folder plus the roots, the two mapping files and the verbosity of
one conversion. The generator keeps within what a faithful conversion can represent: every
character within CP1252, and no two different things at one path of the dump (paths that
differ only in case, a file where a folder is, two files at one place).
"""

import base64
import datetime
import json
import os
import random

import tcmodel

CP1252 = [bytes([b]).decode("cp1252") for b in range(0x20, 0x100)
          if b != 0x7F and b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)]
CP1252_SET = set(CP1252)
NON_ASCII = [ch for ch in CP1252 if ord(ch) > 127]
PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
FORBIDDEN_IN_FILES = set('/\\:*?"<>|')  # not on Windows file systems, so not in file names
# "", "." and ".." are left to a test of their own.
ODD_FOLDER_NAMES = ["a/b", "tab\there", "x\x01y", "del\x7f", "sp ace",
                    "C:\\x", "*?", "trailing.", " lead"]
ODD_LABEL_NAMES = ["", ".", "..", "REL/1.0", "bell\x07", "Tag", "tag", "TAG", "x-2", "x",
                   "Größe €", "with space", "new\nline"]
EXTENSIONS = ["txt", "TXT", "htm", "css", "png", "bin", "pas", "", "tar.gz", "Ä", "c"]
MIME_TYPES = ["text/plain", "image/png", "application/octet-stream", "text/html",
              "text/x-pascal"]
START = datetime.datetime(1995, 6, 1, 8, 0, 0)
NEAR_2044 = datetime.datetime(2043, 12, 31, 23, 0, 0)


class Case:
    def __init__(self, seed):
        self.seed = seed
        self.rng = random.Random(seed)
        self.repo = {}
        self.content_files = {}  # relative path -> bytes
        self.roots = []
        self.authormap = None  # bytes or None (no file)
        self.mimetypes = None
        self.verbosity = 1

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        for relative, data in self.content_files.items():
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
        with open(os.path.join(folder, "repository.json"), "w", encoding="utf-8") as out:
            json.dump(self.repo, out, ensure_ascii=False, indent=1)


def write_seed(seed, scratch):
    """The case of `seed` in a folder of its own under `scratch`, its repository written:
    (case, that folder, the repository folder)."""
    workdir = os.path.join(scratch, "seed-%d" % seed)
    os.makedirs(workdir)
    case = generate(seed)
    repository = os.path.join(workdir, "repository")
    case.write(repository)
    return case, workdir, repository


def word(rng, length=None, non_ascii=0.3):
    length = length or rng.randint(1, 10)
    pool = PLAIN + "-_ .,;'!#$%&()+=@[]^`{}~"
    chars = []
    for _ in range(length):
        chars.append(rng.choice(NON_ASCII) if rng.random() < non_ascii else rng.choice(pool))
    return "".join(chars)


def file_name(rng):
    while True:
        stem = word(rng, rng.randint(1, 12))
        if rng.random() < 0.1:
            stem = "." + stem  # an extension only: everything matches its search name
        extension = rng.choice(EXTENSIONS)
        name = stem + ("." + extension if extension else "")
        if (not any(ch in FORBIDDEN_IN_FILES for ch in name) and name.strip(" .") == name
                and name not in (".", "..")):
            return name


def folder_name(rng):
    if rng.random() < 0.15:
        return rng.choice(ODD_FOLDER_NAMES)
    return word(rng, rng.randint(1, 12))


def label_name(rng):
    if rng.random() < 0.4:
        return rng.choice(ODD_LABEL_NAMES)
    return word(rng, rng.randint(1, 14))


def text_block(rng):
    lines = [word(rng, rng.randint(0, 40), 0.2) for _ in range(rng.randint(0, 4))]
    return rng.choice(["\r\n", "\n", "\r"]).join(lines)


def content(rng, case, tag):
    """A revision's (or also-file's) content entry: text, base64, a content file or empty."""
    kind = rng.random()
    if kind < 0.12:
        return {}
    if kind < 0.45:
        return {"text": text_block(rng) + rng.choice(["", "\n", "\r\n"])}
    size = rng.choice([1, 2, 17, 300, 4096, 70000]) if rng.random() < 0.97 else 300000
    data = bytes(rng.getrandbits(8) for _ in range(min(size, 4096)))
    data = (data * (size // len(data) + 1))[:size]
    if kind < 0.75:
        return {"base64": base64.b64encode(data).decode()}
    relative = "content/%s.bin" % tag
    case.content_files[relative] = data
    return {"content": relative}


def mapping_bytes(rng, pairs):
    """A mapping file's bytes in a random encoding with random line ends."""
    lines = ["%s=%s" % pair for pair in pairs]
    if rng.random() < 0.3:
        lines.insert(rng.randint(0, len(lines)), "no separator here")
    if rng.random() < 0.3:
        lines.insert(rng.randint(0, len(lines)), "")
    text = "".join(line + rng.choice(["\r\n", "\n", "\r"]) for line in lines)
    if rng.random() < 0.3:
        text = text.rstrip("\r\n")
    encoding = rng.choice(["ansi", "utf8", "utf8bom", "utf16le", "utf16be"])
    if encoding == "ansi":
        return text.encode("cp1252")
    if encoding == "utf8":
        return text.encode("utf-8")
    if encoding == "utf8bom":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if encoding == "utf16le":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return b"\xfe\xff" + text.encode("utf-16-be")


def vary_case(rng, text):
    def swapped(ch):
        other = ch.swapcase()
        return other if len(other) == 1 and other in CP1252_SET else ch
    return "".join(swapped(ch) if rng.random() < 0.5 else ch for ch in text)


class Tree:
    """Folders and files, with the names made to fit the chosen roots."""

    def __init__(self, rng):
        self.rng = rng
        self.folders = []
        self.files = []
        self.next_id = 1

    def new_id(self):
        self.next_id += self.rng.choice([1, 1, 1, 7, 1000])
        if self.rng.random() < 0.03:
            self.next_id = max(self.next_id, 0x80000000 + self.rng.randint(0, 100))
        return self.next_id


def generate(seed):
    rng = random.Random(seed)
    case = Case(seed)
    tree = Tree(rng)

    projects = []
    for _ in range(rng.randint(1, 3)):
        folder = {"id": tree.new_id(), "parent": 0, "name": word(rng)}
        tree.folders.append(folder)
        projects.append(folder)
    for _ in range(rng.randint(0, 8)):
        parent = rng.choice(tree.folders)
        tree.folders.append({"id": tree.new_id(), "parent": parent["id"],
                             "name": folder_name(rng)})

    # Names that differ only in case, in different folders.
    shared = file_name(rng)
    for index in range(rng.randint(3, 20)):
        parent = rng.choice(tree.folders)
        name = vary_case(rng, shared) if index < 3 and rng.random() < 0.6 else file_name(rng)
        tree.files.append({"id": tree.new_id(), "parent": parent["id"], "name": name,
                           "revisions": []})
    if rng.random() < 0.2:
        rng.choice(tree.files)["readOnly"] = True

    # Roots: projects or folders, possibly one inside another, in any order.
    candidates = [f["id"] for f in tree.folders]
    roots = rng.sample(candidates, rng.randint(1, min(3, len(candidates))))
    if rng.random() < 0.3:
        inner = [f for f in tree.folders if f["parent"] in roots]
        if inner:
            roots.append(rng.choice(inner)["id"])
    rng.shuffle(roots)
    case.roots = roots

    if rng.random() < 0.97:
        ensure_first_root_has_files(rng, tree, roots)
    make_paths_unique(rng, tree, roots)
    add_history(rng, case, tree)

    case.repo = {
        "connection": "random %d" % seed,
        "user": rng.choice(["tester", "Jürgen"]),
        "folders": tree.folders,
        "files": tree.files,
        "labels": make_labels(rng, tree),
    }
    add_maps(rng, case, tree)
    case.verbosity = rng.choice([0, 1, 1, 2, 3])
    return case


def ensure_first_root_has_files(rng, tree, roots):
    scope = {roots[0]} | {f["id"] for f in tcmodel.descendants({"folders": tree.folders},
                                                                roots[0])}
    if not any(f["parent"] in scope for f in tree.files):
        rng.choice(tree.files)["parent"] = roots[0]


def make_paths_unique(rng, tree, roots):
    """Renames what would share a dump path with something else (ignoring case).

    Different folders may meet in one directory when they have the very same name; a file
    owns its path (and its also-files' paths) alone.
    """
    roots = set(roots)
    folders_by_id = {f["id"]: f for f in tree.folders}
    taken = {}  # folded path -> (kind, exact path, owner)

    def place(path, kind, owner):
        key = tcmodel.fold(path)
        if key not in taken:
            taken[key] = (kind, path, owner)
            return True
        other = taken[key]
        return other[0] == "dir" == kind and other[1] == path

    for folder in sorted(tree.folders, key=lambda f: depth(f, folders_by_id)):
        while not place(dir_path(folder["id"], folders_by_id, roots), "dir", None):
            folder["name"] += rng.choice(NON_ASCII + list(PLAIN))
    for f in tree.files:
        while True:
            base = dir_path(f["parent"], folders_by_id, roots)
            name = tcmodel.path_segment(tcmodel.ansi(f["name"]))
            if place(base + "/" + name, "file", f["id"]):
                break
            stem, dot, extension = f["name"].rpartition(".")
            f["name"] = (stem + "~%d" % rng.randint(2, 99) + dot + extension if dot
                         else f["name"] + "~%d" % rng.randint(2, 99))
        f["_dir"] = base
    tree.taken = taken


def depth(folder, folders_by_id):
    n = 0
    while folder["parent"] in folders_by_id:
        folder = folders_by_id[folder["parent"]]
        n += 1
    return n


def dir_path(folder_id, folders_by_id, roots):
    return "/".join(["trunk"] + tcmodel.trunk_dir(folder_id, folders_by_id, roots))


def also_name(rng, tree, f):
    """A further file that the check-out leaves: it starts like the file's search name."""
    stem = f["name"].rpartition(".")[0] if "." in f["name"] else f["name"]
    for _ in range(20):
        name = stem + rng.choice(["", "_", "-", "."]) + word(rng, rng.randint(1, 5), 0.2) \
            + rng.choice([".css", ".bak", "", ".Ü"])
        if any(ch in FORBIDDEN_IN_FILES for ch in name) or name.strip(" .") != name:
            continue
        path = f["_dir"] + "/" + tcmodel.path_segment(name)
        key = tcmodel.fold(path)
        owner = tree.taken.get(key)
        if owner is None:
            tree.taken[key] = ("file", path, ("also", f["id"]))
            return name
        if owner[2] == ("also", f["id"]) and owner[1] == path:
            return name
    return None


def add_history(rng, case, tree):
    """Revisions in bursts: a burst shares author and comment, sometimes its time too."""
    authors = [word(rng, rng.randint(2, 8), 0.2) for _ in range(rng.randint(1, 4))]
    if rng.random() < 0.3:
        authors.append(vary_case(rng, authors[0]))
    comments = [text_block(rng) for _ in range(rng.randint(2, 6))]
    comments.append(comments[0] + " ")  # differs by a trailing blank only
    now = START + datetime.timedelta(days=rng.randint(0, 9000))
    if rng.random() < 0.1:
        now = NEAR_2044  # the packed times' top bit turns on during the history
    counters = {}
    revision_id = 5000
    unrevised = list(tree.files)
    rng.shuffle(unrevised)
    for _ in range(rng.randint(len(tree.files), len(tree.files) * 3)):
        author, comment = rng.choice(authors), rng.choice(comments)
        same_time = rng.random() < 0.3
        members = [unrevised.pop()] if unrevised else []
        members += rng.sample(tree.files, rng.randint(0, min(3, len(tree.files))))
        if members and rng.random() < 0.3:
            members.append(rng.choice(members))  # one author and comment touch a file again
        for f in members:
            if not same_time:
                now += datetime.timedelta(seconds=rng.choice([0, 1, 2, 3, 60, 3600, 86400]))
            counters[f["id"]] = counters.get(f["id"], 0) + 1
            revision_id += rng.choice([1, 3])
            revision = {
                "id": revision_id, "name": "1.%d" % counters[f["id"]],
                # Now and then another author in the same tick: ties then sort by author.
                "author": author if rng.random() < 0.9 else rng.choice(authors),
                "comments": comment, "time": now.strftime("%Y-%m-%dT%H:%M:%S"),
            }
            revision.update(content(rng, case, "r%d" % revision_id))
            if rng.random() < 0.15:
                also = []
                for _ in range(rng.randint(1, 2)):
                    name = also_name(rng, tree, f)
                    if name and name not in [a["name"] for a in also]:
                        entry = {"name": name}
                        entry.update(content(rng, case, "a%d_%d" % (revision_id, len(also))))
                        also.append(entry)
                if also:
                    revision["also"] = also
            f["revisions"].append(revision)
        now += datetime.timedelta(seconds=rng.choice([2, 60, 7200]))
    for f in tree.files:
        f.pop("_dir", None)


def make_labels(rng, tree):
    times = [tcmodel.parse_time(r["time"]) for f in tree.files for r in f["revisions"]]
    if not times:
        return []
    first, last = min(times), max(times)
    labels = []
    for index in range(rng.randint(0, 8)):
        where = rng.random()
        if where < 0.15:
            when = first - datetime.timedelta(days=rng.randint(1, 30))
        elif where < 0.3:
            when = last + datetime.timedelta(seconds=rng.choice([0, 2, 86400]))
        elif where < 0.5:
            when = rng.choice(times)
        elif where < 0.65:
            # Just after a check-in, before the next tick: between neighbours of one run.
            when = rng.choice(times) + datetime.timedelta(seconds=rng.choice([0, 1]))
        else:
            when = first + (last - first) * rng.random()
        labels.append({"id": 70000 + index, "name": label_name(rng),
                       "comments": text_block(rng) if rng.random() < 0.8 else "",
                       "time": when.strftime("%Y-%m-%dT%H:%M:%S"), "type": rng.randint(0, 2)})
    return labels


def add_maps(rng, case, tree):
    authors = sorted({r["author"] for f in tree.files for r in f["revisions"]})
    if authors and rng.random() < 0.7:
        pairs = []
        for author in rng.sample(authors, rng.randint(1, len(authors))):
            target = rng.choice(["svn." + word(rng, 5, 0), "", "Ünïcode Näme", "a=b"])
            pairs.append((vary_case(rng, author), target))
        if rng.random() < 0.3:
            pairs.append((authors[0] + " ", "blank-matters"))
        case.authormap = mapping_bytes(rng, pairs)
    if rng.random() < 0.7:
        pairs = [(vary_case(rng, rng.choice(EXTENSIONS)), rng.choice(MIME_TYPES))
                 for _ in range(rng.randint(1, 6))]
        case.mimetypes = mapping_bytes(rng, pairs)
