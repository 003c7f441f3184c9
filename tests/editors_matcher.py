#!/usr/bin/env python3
"""The VS Code problem matchers of editors/vscode/package.json on the check
program's real output: run on decks with --format=lines, every line is
given to each matcher as VS Code does (a matcher's pattern that matches a
line makes one problem: its file, its line, or the whole file for a
pattern of kind "file", its severity and message). The problems must be the
messages of the JSON form, one each, in order, at the same file and line,
with every note in the problem's message. On the text form the matchers
must find the same messages (notes are lines of their own there) and
nothing else.

    editors_matcher.py CHECK_PROGRAM PACKAGE_JSON DECK_DIR...
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

program = os.path.abspath(sys.argv[1])
matchers = json.load(open(sys.argv[2]))["contributes"]["problemMatchers"]
faults = []


def problems(lines):
    found = []
    for line in lines:
        for m in matchers:
            p = m["pattern"]
            g = re.match(p["regexp"], line)
            if not g:
                continue
            found.append({"file": g.group(p["file"]),
                          "line": None if p.get("kind") == "file" else int(g.group(p["line"])),
                          "severity": g.group(p["severity"]),
                          "message": g.group(p["message"])})
    return found


def run(deck, *form):
    with tempfile.TemporaryDirectory() as d:
        for name in os.listdir(deck):
            if name not in ("expected", "args"):
                shutil.copy(os.path.join(deck, name), d)
        args_file = os.path.join(deck, "args")
        if os.path.exists(args_file):
            args = open(args_file).read().split()
        else:
            args = [f[:-len(".trans.dat")] for f in os.listdir(deck) if f.endswith(".trans.dat")]
        if not args or args[0].startswith("--") or len(args) > 2:
            return None  # a deck of the command line, not of messages
        r = subprocess.run([program, *form, *args], cwd=d, capture_output=True, text=True,
                           errors="replace")
        return r.stdout.splitlines()


checked = 0
for deck in sys.argv[3:]:
    name = os.path.basename(deck.rstrip("/"))
    out = run(deck, "--format=json")
    if out is None:
        continue
    wanted = json.loads("\n".join(out))["diagnostics"]
    for form in ("--format=lines", "--format=text"):
        got = problems(run(deck, form))
        if len(got) != len(wanted):
            faults.append("%s %s: %d problems for %d messages" % (name, form, len(got),
                                                                 len(wanted)))
            continue
        for p, d in zip(got, wanted):
            first = d["message"].split("\n")[0]
            where = "%s %s: %s" % (name, form, first)
            if (p["file"], p["line"], p["severity"]) != (d["file"], d["line"], d["severity"]):
                faults.append("%s: at %r, expected %r" % (
                    where, (p["file"], p["line"], p["severity"]),
                    (d["file"], d["line"], d["severity"])))
            if not p["message"].startswith(first):
                faults.append("%s: message %r" % (where, p["message"]))
            if form == "--format=lines":
                for note in d["notes"]:
                    if "(note: %s)" % note not in p["message"]:
                        faults.append("%s: note %r not in %r" % (where, note, p["message"]))
            checked += 1
for f in faults:
    print(f)
print("editors matcher: %d problems checked, %d faults" % (checked, len(faults)))
sys.exit(1 if faults or checked == 0 else 0)
