#!/usr/bin/env python3
"""Latencies of diruderero-lsp, as an editor sees them: from a didChange to
its diagnostics (the server's debounce included), and of hover and
completion requests, on a deck of about 300 lines; then on a deck of about a
million nodes, the diagnostics of a change and the hover answers given
while that deck is being checked.

Usage: lsp_latency.py DIRUDERERO_LSP [--large] [--repeat N]

Decks are made by gen_deck.py in a scratch folder. Prints the median and
the worst of each.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "lsp"))
from lsp_client import Client  # noqa: E402


def deck(folder, *args):
    subprocess.run([sys.executable, os.path.join(here, "gen_deck.py"), *args, folder],
                   check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(folder, "bench.trans.dat")
    return path, open(path).read()


def report(name, seconds):
    ms = [s * 1000 for s in seconds]
    print("%-44s median %8.2f ms   worst %8.2f ms   (%d)" % (
        name, statistics.median(ms), max(ms), len(ms)))


def change_to_diagnostics(c, uri, text, version):
    """A whitespace change at the end, then the wait for its diagnostics."""
    start = time.perf_counter()
    c.change(uri, text + "\n" * (version % 2), version)
    c.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
           and m["params"]["uri"] == uri and m["params"].get("version") == version, 600)
    return time.perf_counter() - start


def timed(c, method, params):
    start = time.perf_counter()
    c.request(method, params)
    return time.perf_counter() - start


def small(program, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        path, text = deck(tmp, "20000", "--wells", "10", "--river-points", "60", "--linear-heads")
        lines = text.split("\n")
        print("deck of %d lines" % len(lines))
        c = Client(program)
        c.initialize()  # the default debounce, 30 ms
        uri = c.open(path, text)
        c.diagnostics(uri, 60)
        report("change -> diagnostics (30 ms debounce)",
               [change_to_diagnostics(c, uri, text, v) for v in range(2, 2 + repeat)])
        td = {"uri": uri}
        k = next(i for i, l in enumerate(lines) if l.startswith("MEDIA"))
        o = k + 2
        z = next(i for i, l in enumerate(lines) if l.strip().startswith("-zone"))
        report("hover on a keyword", [timed(c, "textDocument/hover", {
            "textDocument": td, "position": {"line": k, "character": 1}}) for _ in range(repeat)])
        report("hover on a zone's numbers", [timed(c, "textDocument/hover", {
            "textDocument": td, "position": {"line": z, "character": lines[z].index("-zone") + 7}})
            for _ in range(repeat)])
        report("completion of options after '-'", [timed(c, "textDocument/completion", {
            "textDocument": td, "position": {"line": o, "character": lines[o].index("-") + 1}})
            for _ in range(repeat)])
        report("completion at a line's start", [timed(c, "textDocument/completion", {
            "textDocument": td, "position": {"line": k, "character": 0}}) for _ in range(repeat)])
        c.close()


def large(program, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        path, text = deck(tmp, "1000000")
        lines = text.split("\n")
        print("deck of 1 million nodes, %d lines" % len(lines))
        c = Client(program)
        c.initialize()
        uri = c.open(path, text)
        c.diagnostics(uri, 600)
        k = next(i for i, l in enumerate(lines) if l.startswith("MEDIA"))
        runs, hovers = [], []
        for v in range(2, 2 + repeat):
            # The change, then hover requests one after another until its
            # diagnostics come: each answer timed while the check runs.
            begin = time.perf_counter()
            c.change(uri, text + "\n" * (v % 2), v)
            diagnosed = None
            while diagnosed is None:
                rid = c.next_id
                c.next_id += 1
                sent = time.perf_counter()
                c.send({"id": rid, "method": "textDocument/hover", "params": {
                    "textDocument": {"uri": uri}, "position": {"line": k, "character": 1}}})
                while True:
                    m = c.wait(lambda m: m.get("id") == rid or (
                        m.get("method") == "textDocument/publishDiagnostics"
                        and m["params"].get("version") == v), 600)
                    if m.get("id") == rid:
                        hovers.append(time.perf_counter() - sent)
                        break
                    diagnosed = time.perf_counter() - begin
                time.sleep(0.02)
            runs.append(diagnosed)
        report("change -> diagnostics", runs)
        report("hover while the deck is checked", hovers)
        c.close()


ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
ap.add_argument("program")
ap.add_argument("--large", action="store_true")
ap.add_argument("--repeat", type=int, default=20)
args = ap.parse_args()
small(args.program, args.repeat)
if args.large:
    large(args.program, max(1, args.repeat // 4))
