"""The VS Code grammar's patterns on sample lines: an option is coloured
where it begins a word of the line (after a blank, a tab or a semicolon, or
at the start), never inside a word; a comment runs to the line's end.

    editors_grammar.py GRAMMAR_JSON
"""
import json
import re
import sys

grammar = json.load(open(sys.argv[1]))
patterns = {p["name"].split(".diruderero")[0]: re.compile(p["match"])
            for p in grammar["patterns"]}
option = patterns["variable.parameter.option"]
cases = [
    # (line, the text the option pattern finds, or None)
    ("    -zone 0 0 0 1 1 1", "-zone"),
    ("\t-zone 0 0 0 1 1 1", "-zone"),
    ("MEDIA;-zone 0 0 0 1 1 1", "-zone"),
    ("-Porosity 0.2", "-Porosity"),
    ("    last-zone 1", None),
    ("    x\\-zone 1", None),
]
failed = 0
for line, expected in cases:
    m = option.search(line)
    found = m.group(0) if m else None
    if found != expected:
        print(f"option pattern on {line!r}: found {found!r}, expected {expected!r}")
        failed += 1
# Keywords at the start of a line or after a semicolon, EOF and END too.
keyword = patterns["keyword.control"]
keyword_cases = [("EOF", "EOF"), ("END", "END"), ("  eof", "eof"), ("UNITS;GRID", "UNITS"),
                 ("FLOW_ONLY true", "FLOW_ONLY"), ("  -zone EOF", None)]
for line, expected in keyword_cases:
    m = keyword.search(line)
    found = m.group(0).strip() if m else None
    if found != expected:
        print(f"keyword pattern on {line!r}: found {found!r}, expected {expected!r}")
        failed += 1
if patterns["comment.line.number-sign"].search("  -zone 1 # a comment")[0] != "# a comment":
    print("comment pattern")
    failed += 1
print("editors grammar: %d of %d cases wrong" % (failed, len(cases) + len(keyword_cases) + 1))
sys.exit(1 if failed else 0)
