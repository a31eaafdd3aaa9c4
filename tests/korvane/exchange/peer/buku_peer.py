#!/usr/bin/env python3
"""Our bookmark files against a real bookmark manager, buku (Debian's package).

Out: a link file written here (folders, descriptions made from Unicode, texts that need escaping,
dates) is exported by peer_exchange.exe (File > Export's calls) under Wine; buku imports the
export into a database of its own, and every link must come out with its address, title and
folders (buku keeps folders as tags).
In: buku exports its database (its own bookmark file, texts written as they are, unescaped);
peer_exchange.exe imports it (File > Import's calls) into a new link file, which must hold every
link with its address and title in buku's folder.

usage: buku_peer.py PEER_EXCHANGE_EXE
Runs as the test user with the build's Wine prefix (WINEPREFIX from the environment). buku gets a
HOME and XDG data folder of its own below a temporary folder: nothing of the user's is touched.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from html.parser import HTMLParser

RECORD = 528
TIMEOUT = 120  # seconds for any one program; a hang fails the test instead of blocking CTest

# The link file we export: (folder below the root, or "" for the root; description or None for
# the folder's own record; address; local date and time). Descriptions come from Unicode through
# the ANSI code page (1252); the texts hold what a writer must escape.
LINKS = [
    ("", None, "", (2001, 9, 11, 8, 46, 0)),
    ("", "Fish & Chips < 5 > 3 \"best\" it's", "https://chips.example/?a=1&b=2&lt=3&copy=4", (2019, 3, 1, 12, 0, 0)),
    ("News & Weather", None, "", (2010, 1, 2, 3, 4, 6)),
    ("News & Weather", "Café – “Crème brûlée” for €5", "http://xn--caf-dma.example/men%C3%BC", (2024, 7, 14, 23, 59, 58)),
    ("News & Weather", "Ærøskøbing tide tables", "https://tides.example/aero", (1999, 12, 31, 23, 58, 0)),
    ("News & Weather\\Local ‘Daily’ <paper>", None, "", (2015, 5, 5, 5, 5, 4)),
    ("News & Weather\\Local ‘Daily’ <paper>", "Straße & Brücke", "https://strasse.example/path?x=%22y%22&z=1", (2020, 2, 29, 10, 30, 0)),
    ("News & Weather\\Local ‘Daily’ <paper>", "Ñandú — ¿qué?", "ftp://files.example/pub/", (1981, 1, 1, 0, 0, 0)),
    # After a subfolder: its folder is "News & Weather" again, not the subfolder above it. (buku
    # asked for the direct parent only takes the heading nearest before a link, the subfolder's,
    # and then none: it does so with every browser's file, so that check passes it over.)
    ("News & Weather", "Zürich weather", "https://weather.example/zh", (2022, 11, 5, 7, 8, 10)),
    ("Empty folder", None, "", (2023, 6, 1, 9, 0, 0)),
    ("Tools", None, "", (2012, 8, 8, 8, 8, 8)),
    ("Tools", "µTorrent ± ½ ¼ ¾ ©®™", "https://tools.example/mu", (2016, 4, 4, 4, 4, 4)),
]

# Added to buku's database through its Markdown import, then exported by buku: titles and an
# address that buku writes into its bookmark file without escaping them.
BUKU_ONLY = [
    ("a < b & c > d", "https://raw.example/?q=1&lt=2&gt=3&amp=4&copy=5&quot=6", "raw,texts"),
    ('He said "hi" & left', "https://quote.example/", "raw"),
    ("Œuvre • ‰ † ‡ …", "https://symbols.example/x", "symbols"),
]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def dos_date(t):
    y, mo, d, h, mi, s = t
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s // 2)


def field(text, size):
    b = text.encode("cp1252")
    assert len(b) < size
    return bytes([len(b)]) + b + b"\0" * (size - 1 - len(b))


def record(path, url, t, kind):
    return field(path, 256) + field(url, 256) + struct.pack("<I", dos_date(t)) + field(kind, 11) + b"\0"


def read_records(data):
    out = []
    for i in range(0, len(data) - RECORD + 1, RECORD):
        r = data[i:i + RECORD]
        path = r[1:1 + r[0]].decode("cp1252")
        url = r[257:257 + r[256]].decode("cp1252")
        kind = r[517:517 + r[516]].decode("cp1252")
        out.append((path, url, kind))
    return out


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def run(args, log, env=None, stdin_text=None):
    """Runs a program with its output in a file (Wine's helpers keep a pipe open for ever)."""
    with open(log, "w+b") as out:
        p = subprocess.run(args, stdout=out, stderr=subprocess.STDOUT, env=env, timeout=TIMEOUT,
                           input=None if stdin_text is None else stdin_text.encode(),
                           stdin=subprocess.DEVNULL if stdin_text is None else None)
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    if p.returncode != 0:
        raise RuntimeError("%s ended with %d:\n%s" % (" ".join(args), p.returncode, text))
    return text


class AddDates(HTMLParser):
    """The ADD_DATE of every folder and link of our file, by its title."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.dates, self.pending, self.text = {}, None, ""

    def handle_starttag(self, tag, attrs):
        if tag in ("a", "h3"):
            self.pending, self.text = dict(attrs).get("add_date"), ""

    def handle_data(self, data):
        if self.pending is not None:
            self.text += data

    def handle_endtag(self, tag):
        if tag in ("a", "h3") and self.pending is not None:
            self.dates[self.text] = int(self.pending)
            self.pending = None


def buku(home, args, log, answers=None):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), PYTHONWARNINGS="ignore")
    return run(["buku", "--nostdin"] + args, log, env=env, stdin_text=answers)


def buku_records(home, work):
    text = buku(home, ["-p", "-j"], os.path.join(work, "print.log"))
    start = text.find("[")
    return json.loads(text[start:]) if start >= 0 else []


def main():
    exe = sys.argv[1]
    os.environ["TZ"] = "UTC"  # Wine and the dates here must agree on local time
    time.tzset()
    work = tempfile.mkdtemp(prefix="kv-peer-")
    try:
        # --- out: our export into buku ---------------------------------------------------
        ldb = os.path.join(work, "links.ldb")
        with open(ldb, "wb") as f:
            for folder, desc, url, t in LINKS:
                base = "Favorites\\" + (folder + "\\" if folder else "")
                f.write(record(base, "", t, "Folder") if desc is None else record(base + desc, url, t, "Url"))
        html_file = os.path.join(work, "ours.html")
        run(["wine", exe, "export", windows_path(ldb), windows_path(html_file)], os.path.join(work, "export.log"))
        with open(html_file, encoding="utf-8") as f:
            ours = f.read()

        # Dates to the minute, of folders and links, read back by an independent HTML reader.
        dates = AddDates()
        dates.feed(ours)
        for folder, desc, url, t in LINKS:
            title = desc if desc is not None else folder.split("\\")[-1]
            if not title:
                continue
            want = int(time.mktime(t + (0, 0, -1)))
            got = dates.dates.get(title)
            check(got is not None and abs(got - want) < 60, "ADD_DATE of %r: %r, expected %d" % (title, got, want))

        # buku, asked for all parent folders as tags ("a"), and for the direct one (--tacit).
        links = [(folder, desc, url) for folder, desc, url, _ in LINKS if desc is not None]
        for mode, answers, flags in (("all", "n\ny\na\n", []), ("direct", None, ["--tacit"])):
            home = os.path.join(work, "buku-" + mode)
            os.makedirs(home)
            buku(home, flags + ["-i", html_file], os.path.join(work, "import-%s.log" % mode), answers)
            got = {r["uri"]: r for r in buku_records(home, work)}
            check(len(got) == len(links), "%s: buku holds %d links, expected %d" % (mode, len(got), len(links)))
            for folder, desc, url in links:
                r = got.get(url)
                if r is None:
                    failures.append("%s: buku has no link %r (it has %s)" % (mode, url, sorted(got)))
                    continue
                check(r["title"] == desc, "%s: title of %s is %r, expected %r" % (mode, url, r["title"], desc))
                if mode == "direct" and desc == "Zürich weather":
                    continue
                names = [n for n in folder.split("\\") if n]
                want = sorted({n.lower() for n in (names if mode == "all" else names[-1:])})
                tags = sorted(t for t in r["tags"].split(",") if t)
                check(tags == want, "%s: folders of %s are %r, expected %r" % (mode, url, tags, want))

        # --- in: buku's own bookmark file into a new link file --------------------------------
        home = os.path.join(work, "buku-all")
        md = os.path.join(work, "more.md")
        with open(md, "w", encoding="utf-8") as f:
            for title, url, tags in BUKU_ONLY:
                f.write("- [%s](%s) <!-- TAGS: %s -->\n" % (title, url, tags))
        buku(home, ["-i", md], os.path.join(work, "import-md.log"), "n\ny\n")
        rows = buku_records(home, work)
        # A note, which buku writes as a <DD> after its link, markup and all: passed over.
        noted = [r["index"] for r in rows if r["uri"] == BUKU_ONLY[1][1]]
        if noted:
            buku(home, ["-u", str(noted[0]), "--comment", 'see <b>this</b> & "that"'], os.path.join(work, "note.log"))
        expected = {r["uri"]: r["title"] for r in rows}
        check(all(u in expected for _, u, _ in BUKU_ONLY) and noted, "buku did not take the Markdown links: %s" % sorted(expected))
        theirs = os.path.join(work, "buku.html")
        buku(home, ["-e", theirs], os.path.join(work, "export-buku.log"))
        imported = os.path.join(work, "imported.ldb")
        summary = run(["wine", exe, "import", windows_path(theirs), windows_path(imported)], os.path.join(work, "import.log"))
        with open(imported, "rb") as f:
            records = read_records(f.read())
        # buku writes one folder of its own and keeps the tags in an attribute that a link file
        # has no place for.
        folder = "Favorites\\Imported buku.html\\buku bookmarks\\"
        got = {url: path for path, url, kind in records if kind == "Url"}
        check(len(got) == len(expected), "%d links imported, buku exported %d: %s" % (len(got), len(expected), summary))
        for url, title in expected.items():
            path = got.get(url)
            if path is None:
                failures.append("no link %r imported (%s)" % (url, sorted(got)))
                continue
            # What the program's own dialogs refuse in a description becomes "-" on import.
            name = "".join("-" if c in '\\/*"<>?' else c for c in title)
            check(path == folder + name, "link %s imported as %r, expected %r" % (url, path, folder + name))
        check({p for p, _, k in records if k == "Folder"} == {"Favorites\\Imported buku.html\\", folder},
              "folders imported: %r" % [p for p, _, k in records if k == "Folder"])
    except Exception as e:  # noqa: BLE001 - any failure of a step is the test's failure
        failures.append("%s: %s" % (type(e).__name__, e))
    finally:
        if failures:
            print("kept for a look: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)

    for f in failures:
        print("FAILED: " + f)
    print("%s: %d failures" % ("PASSED" if not failures else "FAILED", len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
