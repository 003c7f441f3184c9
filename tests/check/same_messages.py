#!/usr/bin/env python3
"""The check program reports what the program reports, in the same order.

    same_messages.py CHECK_PROGRAM DECK_DIR[:EXPECTED_DIR]...

For every deck (a directory with expected/console, as the end-to-end decks
have, or the expected files in EXPECTED_DIR, as for the examples), runs the check program with --format=json in a copy of the deck and
compares:
  - the messages: every ERROR or WARNING the program printed on its console
    (expected/console without the progress lines) is a diagnostic of the
    check program, in the same order, with the input lines the program
    echoed after it;
  - the count: the counted errors of the last period equal the count of
    input errors the run ended that period with;
  - the files: the run leaves the deck's directory as it was;
  - no swallowed keyword: the check program's own warning of a line read in
    another block that may be a misspelt keyword (which the program does
    not print) is on none of these decks, nor its note on a message.
A deck whose command line is not `prefix [database_file]` is passed over.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

PROGRESS = re.compile(
    r"^(Initialize|Process file names|Read input|Accumulate|Check properties|Write qor|"
    r"Clean up)\.\.\.$|^\t(Flow and transport data file|Echo with errors file|"
    r"Chemistry data file|Database file): |^Stopping\.$|^Usage: ")


def console_messages(text):
    """The console without its progress lines."""
    kept = [line for line in text.split("\n") if not PROGRESS.search(line)]
    return "\n".join(line for line in kept).strip("\n")


SWALLOWED = re.compile(r"^'[^']*' was (read as a line of .*|skipped before the first keyword"
                       r".*); did you mean the keyword [A-Z_]+\?$")
MAYBE = re.compile(r"^'[^']*' at line \d+ may be the keyword [A-Z_]+$")


def check_messages(diagnostics):
    out = []
    for d in diagnostics:
        if d["severity"] == "note" or SWALLOWED.match(d["message"]):
            continue
        label = "ERROR" if d["severity"] == "error" else "WARNING"
        out.append("%s: %s" % (label, d["message"]))
        out.extend("%s: %s" % (label, e) for e in d["echoed"])
        out.extend("%s: %s" % (label, e) for e in d.get("merged", []))
    return "\n".join(out).strip("\n")


def snapshot(directory):
    found = {}
    for root, _, files in os.walk(directory):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = f.read()
    return found


def main():
    program = os.path.abspath(sys.argv[1])
    faults = 0
    checked = 0
    for argument in sys.argv[2:]:
        deck, _, expected_dir = argument.partition(":")
        console_file = os.path.join(expected_dir or os.path.join(deck, "expected"), "console")
        if not os.path.isfile(console_file):
            continue
        args_file = os.path.join(deck, "args")
        if os.path.isfile(args_file):
            with open(args_file) as f:
                args = shlex.split(f.read())
        else:
            decks = [n for n in os.listdir(deck) if n.endswith(".trans.dat")]
            if len(decks) != 1:
                continue
            args = [decks[0][: -len(".trans.dat")]]
        if not 1 <= len(args) <= 2 or any(a.startswith("-") for a in args):
            continue
        with open(console_file, encoding="utf-8", errors="surrogateescape") as f:
            console = f.read()
        if re.search(r"is in use by another run|Can't open (input echo|temporary data) file",
                     console):
            continue  # a deck about the outputs, which the check program has none of
        with tempfile.TemporaryDirectory() as run:
            for name in os.listdir(deck):
                if name in ("expected", "args"):
                    continue
                source = os.path.join(deck, name)
                if os.path.isdir(source):
                    shutil.copytree(source, os.path.join(run, name), symlinks=True)
                else:
                    shutil.copy2(source, os.path.join(run, name), follow_symlinks=False)
            before = snapshot(run)
            result = subprocess.run([program, "--format=json"] + args, cwd=run,
                                    capture_output=True, stdin=subprocess.DEVNULL)
            after = snapshot(run)
        name = os.path.basename(os.path.normpath(deck))
        checked += 1
        try:
            report = json.loads(result.stdout.decode("utf-8"))
        except ValueError as e:
            print("%s: the output is not JSON: %s" % (name, e))
            faults += 1
            continue
        swallowed = [d for d in report["diagnostics"] if SWALLOWED.match(d["message"]) or
                     any(MAYBE.match(n) for n in d["notes"])]
        for d in swallowed:
            print("%s: a swallowed keyword on a deck that has none: %s:%s: %s %s"
                  % (name, d["file"], d["line"], d["message"], d["notes"]))
            faults += 1
        expected = console_messages(console)
        got = check_messages(report["diagnostics"])
        if expected != got:
            print("%s: the messages differ\n--- program console\n%s\n--- check program\n%s"
                  % (name, expected, got))
            faults += 1
        last = report["summary"]["last_period"]
        counted = sum(1 + len(d.get("merged", [])) for d in report["diagnostics"]
                      if d["counted"] and d["period"] == last)
        if counted != report["summary"]["counted_errors"]:
            print("%s: %d counted records in period %d, the run counted %d"
                  % (name, counted, last, report["summary"]["counted_errors"]))
            faults += 1
        if before != after:
            print("%s: the check program changed the files of the deck" % name)
            faults += 1
        has_errors = any(d["severity"] == "error" for d in report["diagnostics"])
        if result.returncode != (1 if has_errors else 0):
            print("%s: exit status %d with%s errors" % (name, result.returncode,
                                                         "" if has_errors else "out"))
            faults += 1
    if checked == 0:
        print("same_messages: no deck checked")
        return 1
    print("same_messages: %d decks, %d faults" % (checked, faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
