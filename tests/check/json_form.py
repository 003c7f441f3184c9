#!/usr/bin/env python3
"""The JSON form of the check program, parsed and checked field by field.

    json_form.py CHECK_PROGRAM CHECK_DECKS_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

faults = []


def expect(what, got, wanted):
    if got != wanted:
        faults.append("%s: got %r, expected %r" % (what, got, wanted))


def run(program, deck, *args):
    with tempfile.TemporaryDirectory() as d:
        for name in os.listdir(deck):
            if name not in ("expected", "args"):
                shutil.copy(os.path.join(deck, name), d)
        r = subprocess.run([program, "--format=json", *args], cwd=d, capture_output=True)
        expect("%s: nothing on standard error" % deck, r.stderr, b"")
        return r.returncode, json.loads(r.stdout.decode("utf-8"))


def main():
    program = os.path.abspath(sys.argv[1])
    decks = sys.argv[2]

    # A misspelt keyword: the location, the echoed line and both notes.
    status, report = run(program, os.path.join(decks, "misspelt_keyword"), "m")
    expect("misspelt_keyword status", status, 1)
    first = report["diagnostics"][0]
    expect("misspelt_keyword first", first, {
        "severity": "error", "counted": True, "file": "m.trans.dat", "line": 26,
        "message": "Expected a keyword or option.", "source": "FLUXBC", "echoed": ["FLUXBC"],
        "merged": [], "notes": ["did you mean 'FLUX_BC'?",
                  "read as part of SPECIFIED_VALUE_BC started at line 23"],
        "stage": "read", "period": 1})
    last = report["diagnostics"][-1]
    expect("misspelt_keyword stop", (last["message"], last["counted"], last["line"],
                                     last["stage"]),
           ("Stopping due to input errors.", False, None, "accumulate"))
    expect("misspelt_keyword counted", report["summary"]["counted_errors"],
           sum(d["counted"] for d in report["diagnostics"]))
    expect("misspelt_keyword periods", report["summary"]["periods"], [])

    # A property file: its own name and line; the block's message at the
    # option that named the file.
    status, report = run(program, os.path.join(decks, "property_file"), "p")
    where = [(d["file"], d["line"], d["message"].split("\n")[0]) for d in report["diagnostics"]]
    expect("property_file locations", where[:4], [
        ("p.kx.dat", 3, "Reading from file p.kx.dat"),
        ("p.kx.dat", 6, "Reading from file p.kx.dat"),
        ("p.kx.dat", 7, "Reading from file p.kx.dat"),
        ("p.trans.dat", 18, "Reading X direction hydraulic conductivity in MEDIA, definition 1.")])
    expect("property_file message text", report["diagnostics"][1]["message"],
           "Reading from file p.kx.dat\n 1 z")
    expect("property_file counted", [d["counted"] for d in report["diagnostics"]],
           [False, False, False, True, False])

    # A clean deck: status 0, a boundary note, the summary of both periods.
    status, report = run(program, os.path.join(decks, "clean_summary"), "c")
    expect("clean_summary status", status, 0)
    note = report["diagnostics"][0]
    expect("clean_summary note", (note["severity"], note["line"], note["message"]),
           ("note", 39, "FLUX_BC definition 1 takes 3 nodes of SPECIFIED_VALUE_BC definition 1 "
                        "(line 36)"))
    periods = report["summary"]["periods"]
    expect("clean_summary periods", [p["period"] for p in periods], [1, 2])
    p1 = periods[0]
    expect("clean_summary counts",
           {k: p1[k] for k in ("nodes", "active_elements", "specified_nodes", "flux_nodes",
                               "leaky_nodes", "river_nodes", "river_pieces")},
           {"nodes": 18, "active_elements": 4, "specified_nodes": 3, "flux_nodes": 9,
            "leaky_nodes": 0, "river_nodes": 3, "river_pieces": 3})
    expect("clean_summary wells", p1["wells"], [{"number": 1, "line": 41, "nodes": 2}])
    expect("clean_summary media", p1["media"], [
        {"definition": 1, "line": 24, "elements": 4, "masked": False},
        {"definition": 2, "line": 30, "elements": 1, "masked": False}])
    expect("clean_summary later media", periods[1]["media"], [])

    # Strings that need escaping come back as they were: quotes, backslashes,
    # tabs, a byte that is not UTF-8.
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "q.trans.dat"), "wb") as f:
            f.write(b'TITLE x\nFLOW_ONLY true\nUNITS\n  "quoted\\\\ \tand \xff\n')
        r = subprocess.run([program, "--format=json", "q"], cwd=d, capture_output=True)
        report = json.loads(r.stdout.decode("utf-8"))
        expect("escaped text", report["diagnostics"][0]["source"],
               '  "quoted\\\\ \tand \ufffd')

    # The summary's errors and warnings are the text form's last line on every
    # deck; counted_errors are the errors marked counted in the last period
    # (not the stop, nor a file that could not be opened).
    for name in sorted(os.listdir(decks)):
        deck = os.path.join(decks, name)
        args_file = os.path.join(deck, "args")
        if os.path.exists(args_file):
            args = open(args_file).read().split()
        else:
            args = [f[:-len(".trans.dat")] for f in os.listdir(deck) if f.endswith(".trans.dat")]
        if not args or args[0].startswith("--") or len(args) > 2:
            continue
        status, report = run(program, deck, *args)
        with tempfile.TemporaryDirectory() as d:
            for f in os.listdir(deck):
                if f not in ("expected", "args"):
                    shutil.copy(os.path.join(deck, f), d)
            text = subprocess.run([program, *args], cwd=d, capture_output=True,
                                  text=True).stdout.splitlines()[-1]
        s = report["summary"]
        expect("%s counts" % name, "%d error%s, %d warning%s" % (
            s["errors"], "" if s["errors"] == 1 else "s",
            s["warnings"], "" if s["warnings"] == 1 else "s"), text)
        d = report["diagnostics"]
        expect("%s errors" % name, s["errors"], sum(m["severity"] == "error" for m in d))
        expect("%s counted" % name, s["counted_errors"],
               sum(1 + len(m["merged"]) for m in d if m["counted"] and m["period"] == s["last_period"]))

    for f in faults:
        print(f)
    print("json_form: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
