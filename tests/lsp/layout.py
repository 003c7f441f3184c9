"""diruderero-lsp's formatting and its "expand abbreviated option names"
action: the exact layout of a small deck, and on every deck of the test
suite and every example the formatted deck makes the same Kalvo.tmp (and
exit status) as the deck as written, and formatting it again changes
nothing.

    python3 layout.py DIRUDERERO_LSP DIRUDERERO DECKS_DIR EXAMPLES_DIR
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

program, diruderero, decks, examples = sys.argv[1:5]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def apply(text, edits):
    """Whole-line edits applied to a text."""
    lines = text.split("\n")
    for e in edits:
        r = e["range"]
        assert r["start"]["line"] == r["end"]["line"] and r["start"]["character"] == 0, e
        lines[r["start"]["line"]] = e["newText"]
    return "\n".join(lines)


def formatted(c, path, text):
    uri = c.open(path, text)
    edits = c.request("textDocument/formatting",
                      {"textDocument": {"uri": uri}, "options": {"tabSize": 4,
                                                                 "insertSpaces": True}})["result"]
    out = apply(text, edits)
    c.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
    return uri, out


def run(folder, args):
    p = subprocess.run([diruderero] + args, cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    kalvo = os.path.join(folder, "Kalvo.tmp")
    data = open(kalvo, "rb").read() if os.path.isfile(kalvo) else None
    return p.returncode, data


# A deck written loosely: keywords indented and in lower case, options
# abbreviated and in capitals (a name the block takes in full, such as
# UNITS' -k beside -hydraulic_conductivity, stays), a zone's options at the zone's depth, data
# lines after an option, a TITLE text with its own blanks, a comment, a
# line continued by a backslash and one split by a semicolon.
LOOSE = """\
  title
   Loose deck: the text keeps its blanks
units
 -ti d
 -hor ft
      -VERT ft
 -hea ft
 -k ft/d
 -stor 1/ft
  flow_only
GRID
 -unif x 0 30 4
 -uniform y 0 10 2
 -nonuniform z
 0 2.5 \\
   5
MEDIA
# the whole domain
 -zone 0 0 0 30 10 5
 -kx 10 ; -ky 10
 -kz 1
 -por 0.25
 -s 1e-5
HEAD_IC
-zone 0 0 0 30 10 5
-head 10
TIME_CONTROL
 -time_s 1
 -time_end 10
 END
"""
CANONICAL = """\
TITLE
   Loose deck: the text keeps its blanks
UNITS
    -time d
    -horizontal ft
    -vertical ft
    -head ft
    -k ft/d
    -storage 1/ft
FLOW_ONLY
GRID
    -uniform x 0 30 4
    -uniform y 0 10 2
    -nonuniform z
        0 2.5 \\
   5
MEDIA
# the whole domain
    -zone 0 0 0 30 10 5
        -kx 10 ; -ky 10
        -kz 1
        -porosity 0.25
        -specific_storage 1e-5
HEAD_IC
    -zone 0 0 0 30 10 5
        -head 10
TIME_CONTROL
    -time_step 1
    -time_end 10
END
"""
# The same deck with only its option names written in full.
EXPANDED = """\
  title
   Loose deck: the text keeps its blanks
units
 -time d
 -horizontal ft
      -vertical ft
 -head ft
 -k ft/d
 -storage 1/ft
  flow_only
GRID
 -uniform x 0 30 4
 -uniform y 0 10 2
 -nonuniform z
 0 2.5 \\
   5
MEDIA
# the whole domain
 -zone 0 0 0 30 10 5
 -kx 10 ; -ky 10
 -kz 1
 -porosity 0.25
 -specific_storage 1e-5
HEAD_IC
-zone 0 0 0 30 10 5
-head 10
TIME_CONTROL
 -time_step 1
 -time_end 10
 END
"""


def loose_deck(c, tmp):
    folder = os.path.join(tmp, "loose")
    os.mkdir(folder)
    path = os.path.join(folder, "loose.trans.dat")
    with open(path, "w") as f:
        f.write(LOOSE)
    _, out = formatted(c, path, LOOSE)
    check(out == CANONICAL, "the loose deck's layout:\n" + out)
    # Expand abbreviations: offered on a line with an abbreviated name, it
    # rewrites every name of the deck and nothing else.
    uri = c.open(path, LOOSE)

    def actions_at(line, only=None):
        context = {"diagnostics": []}
        if only:
            context["only"] = only
        at = {"line": line, "character": 0}
        return c.request("textDocument/codeAction", {
            "textDocument": {"uri": uri}, "range": {"start": at, "end": at},
            "context": context})["result"]

    abbreviated = LOOSE.split("\n").index(" -ti d")
    actions = actions_at(abbreviated, ["refactor"])
    check([a["title"] for a in actions] == ["Expand abbreviated option names"],
          "the action offered: %r" % actions)
    if actions:
        out = apply(LOOSE, actions[0]["edit"]["changes"][uri])
        check(out == EXPANDED, "the expanded deck:\n" + out)
    check(actions_at(abbreviated, ["quickfix"]) == [], "only quick fixes asked")
    check(actions_at(0) == [], "offered on a line without an abbreviation")
    c.change(uri, CANONICAL, 2)
    check(actions_at(CANONICAL.split("\n").index("    -time d")) == [],
          "nothing to expand in the canonical deck")
    c.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
    return folder


def same_data_file(c, source, tmp, name):
    """Formats the deck of folder `source`; the formatted deck and the deck
    as written make the same data file. False when the folder holds no one
    deck."""
    found = [f for f in os.listdir(source) if f.endswith(".trans.dat")
             and os.path.isfile(os.path.join(source, f))]
    if len(found) != 1:
        return False
    prefix = found[0][:-len(".trans.dat")]
    args_file = os.path.join(source, "args")
    args = shlex.split(open(args_file).read()) if os.path.isfile(args_file) else [prefix]
    a, b = os.path.join(tmp, name, "written"), os.path.join(tmp, name, "formatted")
    ignore = shutil.ignore_patterns("expected", "args")
    shutil.copytree(source, a, ignore=ignore, symlinks=True)
    shutil.copytree(source, b, ignore=ignore, symlinks=True)
    deck = os.path.join(b, found[0])
    text = open(deck, "rb").read().decode("utf-8", "surrogateescape")
    _, out = formatted(c, deck, text)
    with open(deck, "wb") as f:
        f.write(out.encode("utf-8", "surrogateescape"))
    _, again = formatted(c, deck, out)
    check(again == out, "%s: formatting the formatted deck changes it" % name)
    written, laid_out = run(a, args), run(b, args)
    check(written == laid_out,
          "%s: status %r, data file %s written; formatted: status %r, data file %s" % (
              name, written[0], "not" if written[1] is None else "", laid_out[0],
              "not" if laid_out[1] is None else "differs"))
    return True


c = Client(program)
c.initialize({"debounceMilliseconds": 5})
with tempfile.TemporaryDirectory() as tmp:
    folders = [("fixture_loose", loose_deck(c, tmp))]
    folders += [("deck_" + d, os.path.join(decks, d)) for d in sorted(os.listdir(decks))]
    folders += [("example_" + d, os.path.join(examples, d)) for d in sorted(os.listdir(examples))]
    for name, folder in folders:
        if os.path.isdir(folder):
            same_data_file(c, folder, tmp, name)
check(c.close() == 0, "exit after shutdown")
if failures:
    sys.exit("%d failure(s)" % len(failures))
print("layout: all passed")
