#!/usr/bin/env python3
"""How well diruderero-check places single mistakes: copies of clean decks,
each with one fault at one line, run through the program and the check
program.

    check_faults.py PROGRAM CHECK_PROGRAM DECK_DIR... [--copies N] [--seed S]
                    [--jobs J] [--list]

A clean deck is a folder with one *.trans.dat whose expected/status (or,
for an example, its own run) is 0. The faults, one a copy, each at one
physical line (no line continued with a backslash): a keyword misspelt, an
option name misspelt, a number replaced by a word, a unit no one knows, a
zone with min > max, a zone outside the grid, the values of an option
deleted, a value out of range. Printed: the copies of each kind, those
where the program reported an error, and of those the share whose first
error in the check program's output names the faulty line (its line, or
"line N" in its text or notes), and the share where some diagnostic of
the data file names it; for
misspelt keywords, the share that get a note or warning at the line with
the right keyword (as the program reports an error or not); crashes, hangs
and output that is no JSON. With --list, each copy whose first error (or
every diagnostic) misses the line.
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

KEYWORDS = ["eof", "end", "title", "comment", "grid", "media", "head_ic", "chemistry_ic",
            "free_surface_bc", "specified_value_bc", "specified_bc", "flux_bc", "leaky_bc",
            "units", "fluid_properties", "solution_method", "time_control", "print_frequency",
            "print_input", "flow_only", "free_surface", "rivers", "river", "wells", "well",
            "flow", "print_locations", "print_location", "steady_flow", "steady_state_flow",
            "print_initial"]
# Keywords of one block: a suggestion of any of them is the right word.
SYNONYMS = {}
for group in (["title", "comment"], ["specified_value_bc", "specified_bc"],
              ["free_surface_bc", "free_surface"], ["rivers", "river"], ["wells", "well"],
              ["print_locations", "print_location"], ["steady_flow", "steady_state_flow"],
              ["print_input", "print_initial"]):
    for k in group:
        SYNONYMS[k] = group
UNITS = {"days", "day", "d", "m", "ft", "s", "sec", "m/d", "m/s", "1/m", "1/ft", "m^3/d",
         "ft/d", "in", "gpm", "mm/d", "m/day", "years", "yr", "hours", "hr", "cm", "km",
         "l/s", "m3/d", "m^3/s", "weeks", "minutes", "min"}
NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?$")
KINDS = ["keyword", "option", "word_for_number", "unit", "zone_reversed", "zone_outside",
         "value_deleted", "out_of_range"]


def one_edit(rng, word):
    """The word with one letter changed, dropped, doubled or two swapped."""
    letters = [i for i, c in enumerate(word) if c.isalpha()]
    if len(letters) < 2:
        return None
    i = rng.choice(letters)
    how = rng.choice(["swap", "drop", "change", "insert"])
    if how == "swap" and i + 1 < len(word) and word[i + 1].isalpha() and word[i] != word[i + 1]:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    if how == "drop":
        return word[:i] + word[i + 1:]
    pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" if word[i].isupper() else "abcdefghijklmnopqrstuvwxyz"
    c = rng.choice([x for x in pool if x.lower() != word[i].lower()])
    if how == "insert":
        return word[:i] + c + word[i:]
    return word[:i] + c + word[i + 1:]


def code_part(line):
    """The line before its comment (the part faults may touch)."""
    at = line.find("#")
    return line if at < 0 else line[:at]


def candidates(lines, kind):
    """(line index, new text) for every place of the kind in the deck."""
    out = []
    for n, line in enumerate(lines):
        if line.rstrip().endswith("\\") or (n > 0 and lines[n - 1].rstrip().endswith("\\")):
            continue
        code = code_part(line)
        if ";" in code:
            continue  # one logical line a fault
        tokens = code.split()
        if not tokens:
            continue
        first = tokens[0]
        rest_at = code.find(first) + len(first)
        if kind == "keyword" and first.lower() in KEYWORDS:
            out.append((n, "kw", first))
        elif kind == "option" and len(first) > 2 and first[0] == "-" and first[1].isalpha():
            out.append((n, "opt", first))
        elif kind in ("word_for_number", "out_of_range"):
            nums = [i for i, t in enumerate(tokens) if NUMBER.match(t)]
            if nums and (first[0] == "-" and first[1:2].isalpha() or NUMBER.match(first)):
                if first.lower() in ("-zone",):
                    continue
                out.append((n, "num", rng_pick(nums)))
        elif kind == "unit":
            units = [i for i, t in enumerate(tokens) if i > 0 and t.lower() in UNITS]
            if units and first.startswith("-"):
                out.append((n, "unit", units[-1]))
        elif kind in ("zone_reversed", "zone_outside") and first.lower() == "-zone":
            if len(tokens) >= 7 and all(NUMBER.match(t) for t in tokens[1:7]):
                out.append((n, "zone", None))
        elif kind == "value_deleted" and first[0] == "-" and first[1:2].isalpha():
            if len(tokens) > 1 and code[rest_at:].strip():
                out.append((n, "delete", rest_at))
    return out


def rng_pick(nums):
    return nums[len(nums) // 2]


def apply_fault(rng, lines, kind, place):
    n, what, arg = place
    line = lines[n]
    code = code_part(line)
    comment = line[len(code):]
    tokens = code.split()
    indent = code[:len(code) - len(code.lstrip())]
    if kind == "keyword":
        for _ in range(20):
            w = one_edit(rng, arg)
            if w and w.lower() not in KEYWORDS:
                return line.replace(arg, w, 1)
        return None
    if kind == "option":
        for _ in range(20):
            w = one_edit(rng, arg[1:])
            if w and w[:1].isalpha():
                return line.replace(arg, "-" + w, 1)
        return None
    if kind == "word_for_number":
        tokens[arg] = "ten"
        return indent + " ".join(tokens) + comment
    if kind == "out_of_range":
        tokens[arg] = "-1e30" if not tokens[arg].startswith("-") else "1e30"
        return indent + " ".join(tokens) + comment
    if kind == "unit":
        tokens[arg] = "fathoms"
        return indent + " ".join(tokens) + comment
    if kind == "zone_reversed":
        v = tokens[1:7]
        axes = [a for a in range(3) if float(v[a].replace("d", "e").replace("D", "e")) !=
                float(v[a + 3].replace("d", "e").replace("D", "e"))]
        if not axes:
            return None
        a = rng.choice(axes)
        lo, hi = sorted([v[a], v[a + 3]], key=lambda t: float(t.replace("d", "e").replace("D", "e")))
        v[a], v[a + 3] = hi, lo
        return indent + " ".join([tokens[0]] + v + tokens[7:]) + comment
    if kind == "zone_outside":
        v = [float(t.replace("d", "e").replace("D", "e")) for t in tokens[1:7]]
        v[0] += 1e7
        v[3] += 1e7
        return indent + " ".join([tokens[0]] + ["%g" % x for x in v] + tokens[7:]) + comment
    if kind == "value_deleted":
        return code[:arg] + comment
    return None


def clean_decks(dirs, program):
    decks = []
    for d in dirs:
        if not os.path.isdir(d):
            continue
        trans = [f for f in os.listdir(d) if f.endswith(".trans.dat")]
        if len(trans) != 1 or os.path.exists(os.path.join(d, "args")):
            continue
        status = os.path.join(d, "expected", "status")
        if os.path.exists(status):
            if open(status).read().strip() != "0":
                continue
        elif run(program, d, trans[0], None)[0] != 0:
            continue
        decks.append((d, trans[0]))
    return decks


def run(program, deck, name, text, *args):
    with tempfile.TemporaryDirectory() as t:
        for f in os.listdir(deck):
            if f in ("expected", "args"):
                continue
            src = os.path.join(deck, f)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(t, f))
            else:
                shutil.copy(src, t)
        if text is not None:
            with open(os.path.join(t, name), "w") as f:
                f.write(text)
        try:
            r = subprocess.run([program, *args, name[:-len(".trans.dat")]], cwd=t,
                               capture_output=True, timeout=20, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return "hang", b""
        return r.returncode, r.stdout


LINES = re.compile(r"\blines? ((?:\d+(?:, | and ))*\d+)")


def names_line(d, line):
    """The diagnostic is at the line, or names it ("line 7", "lines 6 and 7")."""
    if d.get("line") == line:
        return True
    for t in [d["message"]] + d["notes"]:
        for m in LINES.finditer(t):
            if str(line) in re.split(r", | and ", m.group(1)):
                return True
    return False


def main():
    args = sys.argv[1:]
    opts = {"--copies": 6, "--seed": 29, "--jobs": 8}
    listing = "--list" in args
    args = [a for a in args if a != "--list"]
    for k in list(opts):
        if k in args:
            i = args.index(k)
            opts[k] = int(args[i + 1])
            del args[i:i + 2]
    program, check = os.path.abspath(args[0]), os.path.abspath(args[1])
    decks = clean_decks(args[2:], program)
    rng = random.Random(opts["--seed"])
    copies = []
    for deck, name in decks:
        lines = open(os.path.join(deck, name), encoding="utf-8",
                     errors="surrogateescape").read().split("\n")
        for kind in KINDS:
            places = candidates(lines, kind)
            rng.shuffle(places)
            made = 0
            for place in places:
                if made == opts["--copies"]:
                    break
                new = apply_fault(rng, lines, kind, place)
                if new is None or new == lines[place[0]]:
                    continue
                text = "\n".join(lines[:place[0]] + [new] + lines[place[0] + 1:])
                word = place[2] if kind == "keyword" else None
                copies.append((deck, name, kind, place[0] + 1, text, word, new.strip()))
                made += 1

    def one(c):
        deck, name, kind, line, text, word, new = c
        status, _ = run(program, deck, name, text)
        cstatus, out = run(check, deck, name, text, "--format=json")
        try:
            report = json.loads(out.decode("utf-8")) if cstatus != "hang" else None
        except ValueError:
            report = "broken"
        return c, status, cstatus, report

    with ThreadPoolExecutor(opts["--jobs"]) as pool:
        results = list(pool.map(one, copies))

    stats = {k: {"copies": 0, "errors": 0, "first": 0, "any": 0, "kw_note": 0,
                 "kw_note_err": 0} for k in KINDS}
    broken = crashes = hangs = disagree = 0
    misses = []
    for c, status, cstatus, report in results:
        deck, name, kind, line, text, word, new = c
        s = stats[kind]
        s["copies"] += 1
        if status == "hang" or cstatus == "hang":
            hangs += 1
            continue
        if cstatus not in (0, 1) or status not in (0, 1):
            crashes += 1
            continue
        if report == "broken" or report is None:
            broken += 1
            continue
        diags = [d for d in report["diagnostics"] if d["file"] == name]
        has_error = any(d["severity"] == "error" for d in report["diagnostics"])
        if (status == 1) != has_error:
            disagree += 1
            if listing:
                misses.append(("status %s/%s" % (status, has_error), kind, deck, line, new, None))
        if kind == "keyword":
            right = [w.upper() for w in SYNONYMS.get(word.lower(), [word.lower()])]
            at_line = [d for d in diags if d.get("line") == line]
            noted = any(any(r in t for r in right for t in [d["message"]] + d["notes"])
                        for d in at_line)
            if not noted and listing:
                misses.append(("keyword-note", kind, deck, line, new, None))
            s["kw_note"] += noted
            s["kw_note_err"] += noted and status == 1
        if status != 1:
            continue
        s["errors"] += 1
        errors = [d for d in report["diagnostics"] if d["severity"] == "error"]
        first = errors[0] if errors else None
        if first is not None and first["file"] == name and names_line(first, line):
            s["first"] += 1
        elif listing:
            misses.append(("first", kind, deck, line, new, first))
        if any(names_line(d, line) for d in diags):
            s["any"] += 1
        elif listing:
            misses.append(("any", kind, deck, line, new, first))

    def pct(a, b):
        return "%5.1f %%" % (100.0 * a / b) if b else "   -   "

    total = {k: sum(s[k] for s in stats.values()) for k in stats["keyword"]}
    print("%d clean decks, %d copies" % (len(decks), len(copies)))
    print("%-16s %7s %7s %12s %12s" % ("fault", "copies", "errors", "first error", "a diagnostic"))
    for k in KINDS + ["all"]:
        s = total if k == "all" else stats[k]
        print("%-16s %7d %7d %12s %12s" % (k, s["copies"], s["errors"], pct(s["first"], s["errors"]),
                                           pct(s["any"], s["errors"])))
    kw = stats["keyword"]
    print("misspelt keywords with the right keyword at their line: %d of %d (%s); "
          "of those with errors %d of %d (%s)" % (
              kw["kw_note"], kw["copies"], pct(kw["kw_note"], kw["copies"]).strip(),
              kw["kw_note_err"], kw["errors"], pct(kw["kw_note_err"], kw["errors"]).strip()))
    print("crashes %d, hangs %d, broken JSON %d, error status disagreeing %d" % (
        crashes, hangs, broken, disagree))
    if listing:
        for which, kind, deck, line, new, first in misses:
            where = "%s:%s" % (first["file"], first["line"]) if first else "-"
            print("MISS-%s %s %s:%d %r -> first error at %s: %s" % (
                which, kind, os.path.basename(deck), line, new, where,
                first["message"].split("\n")[0] if first else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
