"""diruderero-lsp driven with JSON messages: the protocol's error answers,
diagnostics of a deck and of a property file held as an open buffer, the
quick fix, hover (also on a zone's numbers and a well's number),
completion (also of an option's fixed words and snippets), the outline, a
stale run's result dropped and the end of the session.

    python3 protocol.py DIRUDERERO_LSP EXAMPLES_DIR
"""
import os
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

program, examples = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def problems(diagnostics):
    """The errors and warnings (not the notes)."""
    return [d for d in diagnostics if d["severity"] <= 2]


def errors_of_malformed_input():
    c = Client(program)
    # Before initialize, a request is refused.
    r = c.request("textDocument/hover", {})
    check(r.get("error", {}).get("code") == -32002, "request before initialize: %r" % r)
    c.initialize()
    cases = [  # (raw body, expected error code, id of the answer)
        (b"{not json", -32700, None),
        (b'{"jsonrpc": "2.0", "id": 7}', -32600, 7),
        (b"[1, 2]", -32600, None),
        (b'{"jsonrpc": "2.0", "id": 8, "method": "no/such"}', -32601, 8),
        (b'{"jsonrpc": "2.0", "id": 9, "method": "textDocument/hover", "params": {}}', -32602, 9),
    ]
    for body, code, rid in cases:
        c.send_raw(body)
        m = c.wait(lambda m: "error" in m)
        check(m["error"]["code"] == code and m.get("id") == rid,
              "%r answered %r" % (body, m))
    # A header without a length, then a good request: the server goes on.
    c.proc.stdin.write(b"Content-Type: x\r\n\r\n")
    c.proc.stdin.flush()
    m = c.wait(lambda m: "error" in m)
    check(m["error"]["code"] == -32700, "header without a length: %r" % m)
    r = c.request("textDocument/documentSymbol", {"textDocument": {"uri": "file:///none.trans.dat"}})
    check(r.get("result") == [], "still answering: %r" % r)
    # A closed pipe without shutdown: status 1, no crash.
    c.proc.stdin.close()
    status = c.proc.wait(timeout=10)
    check(status == 1, "closed pipe: status %r" % status)


def deck_session(folder):
    c = Client(program)
    c.initialize({"debounceMilliseconds": 10})
    path = os.path.join(folder, "flow_only.trans.dat")
    text = open(path).read()
    uri = c.open(path, text)
    check(problems(c.diagnostics(uri)) == [], "the example is clean")
    td = {"uri": uri}
    lines = text.split("\n")

    # A misspelt option: the word, the note, the quick fix.
    n = next(i for i, l in enumerate(lines) if l.strip().startswith("-porosity"))
    bad = "\n".join(lines[:n] + [lines[n].replace("-porosity", "-porosty")] + lines[n + 1:])
    c.change(uri, bad, 2)
    ds = problems(c.diagnostics(uri))
    first = ds[0]
    start = lines[n].index("-porosity")
    check(first["range"] == {"start": {"line": n, "character": start},
                             "end": {"line": n, "character": start + len("-porosty")}},
          "range of the misspelt option: %r" % first["range"])
    check(first["severity"] == 1 and first["message"].startswith("Unknown option."),
          "message: %r" % first)
    check("did you mean '-porosity'?" in first["message"], "the suggestion: %r" % first)
    r = c.request("textDocument/codeAction", {"textDocument": td, "range": first["range"],
                                              "context": {"diagnostics": ds}})["result"]
    check(len(r) == 1 and r[0]["edit"]["changes"][uri] ==
          [{"range": first["range"], "newText": "-porosity"}], "quick fix: %r" % r)
    check(any(d["range"]["start"]["line"] == 0 and "Stopping" in d["message"] for d in ds),
          "the line-less stop at line 1: %r" % ds)

    # A misspelt keyword: the note pointing at the block it fell into.
    m = next(i for i, l in enumerate(lines) if l.startswith("HEAD_IC"))
    g = next(i for i, l in enumerate(lines) if l.startswith("MEDIA"))
    c.change(uri, text.replace("HEAD_IC", "HEAD_ICC", 1), 3)
    ds = c.diagnostics(uri)
    d = next(d for d in ds if d["range"]["start"]["line"] == m)
    check("did you mean 'HEAD_IC'?" in d["message"], "keyword suggestion: %r" % d)
    rel = d.get("relatedInformation", [])
    check(len(rel) == 1 and rel[0]["location"]["range"]["start"]["line"] == g and
          rel[0]["message"] == "read as part of MEDIA started at line %d" % (g + 1),
          "related information: %r" % rel)

    # Many quick changes: the last text's diagnostics come last.
    for v in range(4, 12):
        c.change(uri, bad if v % 2 else text, v)
    last = None
    while True:
        try:
            last = c.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                          and m["params"]["uri"] == uri, timeout=1.5)["params"]
        except TimeoutError:
            break
    check(last is not None and last.get("version") == 11 and problems(last["diagnostics"]) != [],
          "after the burst: %r" % (last and last.get("version")))
    c.change(uri, text, 12)
    check(problems(c.diagnostics(uri)) == [], "clean again")

    # Hover: a keyword, an option given abbreviated, a unit word.
    u = next(i for i, l in enumerate(lines) if l.startswith("UNITS"))
    h = c.request("textDocument/hover", {"textDocument": td,
                                         "position": {"line": u, "character": 2}})["result"]
    check(h["contents"]["value"].startswith("**UNITS**: units of the values (user guide, section 5)"),
          "keyword hover: %r" % h)
    t = next(i for i, l in enumerate(lines) if "-well_flow_rate" in l)
    col = lines[t].index("gpm")
    h = c.request("textDocument/hover", {"textDocument": td,
                                         "position": {"line": t, "character": col + 1}})["result"]
    check(h["contents"]["value"] == "`gpm` = 6.308333333e-05 m^3/s (SI)", "unit hover: %r" % h)
    col = lines[t].index("-well")
    h = c.request("textDocument/hover", {"textDocument": td,
                                         "position": {"line": t, "character": col + 2}})["result"]
    check(h["contents"]["value"].startswith("**-well_flow_rate** in UNITS\n\nSynonyms: `-well_pumpage`"),
          "option hover: %r" % h)

    # Hover on a zone's numbers (part of a grid refined by an overlay) and
    # on a well's number: what they cover in the grid.
    z = lines.index("    -zone   800 200 0  1000 300 10")
    h = c.request("textDocument/hover", {"textDocument": td,
                                         "position": {"line": z, "character": 14}})["result"]
    check(h["contents"]["value"] ==
          "Zone of line %d in the grid of 9 x 4 x 3 nodes (counted from 1):\n\n"
          "- nodes: i 8-9 (2 of 9), j 3-4 (2 of 4), k 1-3 (3 of 3): 12\n"
          "- elements: i 8-8 (1 of 8), j 3-3 (1 of 3), k 1-2 (2 of 2): 2" % (z + 1),
          "zone hover: %r" % h)
    w = lines.index("WELL 1 Test well")
    h = c.request("textDocument/hover", {"textDocument": td,
                                         "position": {"line": w, "character": 5}})["result"]
    check(h["contents"]["value"] ==
          "Well 1, defined at line %d\n\nScreened nodes (i, j, k from 1):\n"
          "- (5, 2, 1), screened share 0.6\n- (5, 2, 2), screened share 0.3" % (w + 1),
          "well hover: %r" % h)

    # Completion: the fixed words after an option (a switch, a property's
    # forms), the zone snippet and the blocks from the guide's examples.
    def completion(line, character):
        return c.request("textDocument/completion", {
            "textDocument": td, "position": {"line": line, "character": character}})["result"]
    a = next(i for i, l in enumerate(lines) if "-allocate_by" in l)
    labels = [i["label"] for i in completion(a, len(lines[a]))]
    check(labels == ["true", "false"], "a switch's words: %r" % labels)
    p = next(i for i, l in enumerate(lines) if l.strip().startswith("-porosity"))
    labels = [i["label"] for i in completion(p, lines[p].index("by_element") + 2)]
    check(labels == ["x", "y", "z", "by_element", "file"], "a property's forms: %r" % labels)
    r = completion(z, 6)
    snippet = [i for i in r if i["kind"] == 15]
    check([i["textEdit"]["newText"] for i in snippet] ==
          ["-zone ${1:x1} ${2:y1} ${3:z1} ${4:x2} ${5:y2} ${6:z2}"], "zone snippet: %r" % snippet)
    r = completion(lines.index("MEDIA"), 2)
    head_ic = [i for i in r if i["label"] == "HEAD_IC block"]
    check(len(head_ic) == 1 and head_ic[0]["insertTextFormat"] == 2 and
          head_ic[0]["textEdit"]["newText"].startswith("HEAD_IC\n    -zone ") and
          head_ic[0]["textEdit"]["newText"].endswith("$0"), "a block's snippet: %r" % head_ic)

    # Completion: the block's options after a dash, keywords at the start.
    n = next(i for i, l in enumerate(lines) if l.strip().startswith("-porosity"))
    col = lines[n].index("-porosity")
    r = c.request("textDocument/completion", {"textDocument": td,
                                              "position": {"line": n, "character": col + 3}})["result"]
    labels = [i["label"] for i in r]
    check(labels[:3] == ["-kx", "-kxx", "-ky"] and "-porosity" in labels and "-uniform" not in labels,
          "MEDIA options: %r" % labels[:6])
    r = c.request("textDocument/completion", {"textDocument": td,
                                              "position": {"line": u, "character": 2}})["result"]
    check("UNITS" in [i["label"] for i in r] and "TIME_CONTROL" in [i["label"] for i in r],
          "keywords: %r" % [i["label"] for i in r][:5])

    # The outline: period, blocks, definitions.
    s = c.request("textDocument/documentSymbol", {"textDocument": td})["result"]
    check(len(s) == 1 and s[0]["name"] == "Period 1", "one period: %r" % [x["name"] for x in s])
    blocks = [b["name"] for b in s[0]["children"]]
    check(blocks == ["TITLE", "FLOW_ONLY", "UNITS", "GRID", "MEDIA", "HEAD_IC", "LEAKY_BC",
                     "SPECIFIED_VALUE_BC", "WELL", "PRINT_INITIAL", "PRINT_FREQUENCY",
                     "TIME_CONTROL", "END"], "blocks: %r" % blocks)
    media = s[0]["children"][4]["children"]
    check([d["name"] for d in media] == ["MEDIA definition 1", "MEDIA definition 2"] and
          media[0]["detail"].startswith("-zone   0 0 0  1000 300 10, line"), "definitions: %r" % media)

    # Go to the property file, then that file held as an unsaved buffer.
    k = next(i for i, l in enumerate(lines) if l.strip().startswith("-kx") and "file" in l)
    col = lines[k].index("flow_only.kx.dat")
    r = c.request("textDocument/definition", {"textDocument": td,
                                              "position": {"line": k, "character": col + 2}})["result"]
    kx_uri = pathlib.Path(folder, "flow_only.kx.dat").as_uri()
    check(r and r["uri"] == kx_uri, "definition: %r" % r)
    c.notify("textDocument/didOpen", {"textDocument": {"uri": kx_uri, "languageId": "text",
                                                      "version": 1, "text": "1 2 x\n"}})
    ds = c.diagnostics(kx_uri)
    check(len(ds) == 1 and ds[0]["range"]["start"]["line"] == 0 and  # kx and ky read it: one
          ds[0]["message"].startswith("Reading from file flow_only.kx.dat"),
          "property file's diagnostic: %r" % ds)
    check(c.close() == 0, "exit after shutdown")


errors_of_malformed_input()
with tempfile.TemporaryDirectory() as tmp:
    folder = os.path.join(tmp, "flow only")  # a blank in the path: URIs escape it
    shutil.copytree(os.path.join(examples, "flow_only"), folder)
    deck_session(folder)
if failures:
    sys.exit("%d failure(s)" % len(failures))
print("protocol: all passed")
