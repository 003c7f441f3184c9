#!/usr/bin/env python3
"""The preview of a data file against the preview of its deck.

    check_data_file_preview.py PREVIEW_BINARY EXAMPLES_DIR EXPECTED_DIR [PROGRAM GEN_DECK]

For every example NAME with EXPECTED_DIR/NAME/expected/Kalvo.tmp, the
preview of the deck (EXAMPLES_DIR/NAME) and the preview of that data file
alone (`--data-file Kalvo.tmp out`) must hold, in every period: the same
periods and end times, the same grid (coordinates converted from the
deck's UNITS to metres), the same active elements with the same element
values on them (conductivities, porosity, specific storage, dispersivities
converted to m/s, 1/m and m; within the printed precision of the data
file), the same active nodes and boundary kinds of every node and face,
the same specified and initial heads on active nodes, and the same wells
and screened nodes. With PROGRAM (diruderero) and GEN_DECK
(bench/gen_deck.py), the same for a generated deck of 30,000 nodes (an
unconfined aquifer: no specific storage in its data file; a meandering
river, 40 wells, LINEAR properties, three periods), whose Kalvo.tmp the
program writes. Then the command line's errors: a data file that is not
one, a missing file, a wrong argument count.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_preview as cp  # noqa: E402

failures = cp.failures
check = cp.check

# The unit words of the examples, as factors to SI (the conductivity to
# m/s). A word not here fails the test rather than being guessed.
TO_SI = {"m": 1.0, "ft": 0.3048, "1/m": 1.0, "1/ft": 1 / 0.3048,
         "m/d": 1 / 86400.0, "m/s": 1.0, "ft/d": 0.3048 / 86400.0}
DEFAULT_UNITS = {"dispersivity": "m"}


def units_of(deck):
    """The UNITS words of a deck that the compared arrays use."""
    text = open(deck).read()
    block = re.search(r"^UNITS\s*$(.*?)^(?=[A-Z])", text, re.M | re.S)
    found = dict(DEFAULT_UNITS)
    for line in (block.group(1) if block else "").splitlines():
        words = line.split("#")[0].split()
        if len(words) >= 2 and words[0].startswith("-"):
            found[words[0][1:]] = words[1]
    factors = {}
    for name in ("horizontal_grid", "vertical_grid", "head", "hydraulic_conductivity",
                 "specific_storage", "dispersivity"):
        word = found.get(name, "m" if name != "hydraulic_conductivity" else "m/s")
        if word not in TO_SI:
            failures.append(f"{deck}: unit {word!r} of {name} not in the test's table")
            factors[name] = math.nan
        else:
            factors[name] = TO_SI[word]
    return factors


def near(a, b, rel=2e-6, absolute=0.0):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return abs(a - b) <= max(rel * max(abs(a), abs(b)), absolute)


def compare_lists(what, deck, data, rel=2e-6, absolute=0.0, where=None):
    if len(deck) != len(data):
        failures.append(f"{what}: {len(deck)} values from the deck, {len(data)} from the data file")
        return
    idx = range(len(deck)) if where is None else where
    bad = [i for i in idx if not near(deck[i], data[i], rel, absolute)]
    check(not bad, f"{what}: {len(bad)} differ, first at {bad[:1]}: "
                   f"{[deck[i] for i in bad[:1]]} vs {[data[i] for i in bad[:1]]}")


def compare_period(name, deck_base, data_base, u):
    a = cp.read_xml(deck_base)
    b = cp.read_xml(data_base)
    what = f"{name} {os.path.basename(data_base)}"
    check(a["dims"] == b["dims"], f"{what}: dimensions {a['dims']} vs {b['dims']}")
    if a["dims"] != b["dims"]:
        return
    for axis, factor in zip("xyz", ("horizontal_grid", "horizontal_grid", "vertical_grid")):
        i = "xyz".index(axis)
        compare_lists(f"{what}: {axis}", [v * u[factor] for v in a["coords"][i]],
                      b["coords"][i], absolute=1e-9)
    active = a["cells"].get("active", [])
    check(active == b["cells"].get("active", []), f"{what}: active elements")
    on = [i for i, v in enumerate(active) if v == 1]
    check(on or not active, f"{what}: no active element")
    conversions = {"kx": "hydraulic_conductivity", "ky": "hydraulic_conductivity",
                   "kz": "hydraulic_conductivity", "porosity": None,
                   "specific_storage": "specific_storage",
                   "longitudinal_dispersivity": "dispersivity",
                   "horizontal_dispersivity": "dispersivity",
                   "vertical_dispersivity": "dispersivity"}
    for array, unit in conversions.items():
        if array not in a["cells"]:
            continue
        factor = u[unit] if unit else 1.0
        deck_values = [v * factor for v in a["cells"][array]]
        if array == "specific_storage" and all(math.isnan(v) for v in b["cells"][array]):
            # A free-surface model's data file holds no storage.
            check("FREE_SURFACE" in open(deck_base.rsplit("_", 1)[0] + ".trans.dat").read(),
                  f"{what}: no specific storage in a model without a free surface")
            continue
        # Dispersivities are not in the data file of a flow-only model.
        if array.endswith("dispersivity") and all(math.isnan(v) for v in b["cells"][array]):
            check(all(math.isnan(v) for v in a["cells"][array]) or
                  "FLOW_ONLY" in open(deck_base.rsplit("_", 1)[0] + ".trans.dat").read(),
                  f"{what}: {array} missing")
            continue
        compare_lists(f"{what}: {array}", deck_values, b["cells"][array], rel=2e-6, where=on)
    for array in ("node_active", "boundary_kind", "specified_mask", "flux_mask", "leaky_mask",
                  "river_mask", "bc_kind_x_face", "bc_kind_y_face", "bc_kind_z_face"):
        check(a["points"][array] == b["points"][array],
              f"{what}: {array}: {sum(x != y for x, y in zip(a['points'][array], b['points'][array]))}"
              f" nodes differ")
    live = [i for i, v in enumerate(a["points"]["node_active"]) if v == 1]
    for array in ("initial_head", "specified_head"):
        deck_values = [v * u["head"] for v in a["points"][array]]
        compare_lists(f"{what}: {array}", deck_values, b["points"][array], rel=1e-6,
                      absolute=1e-4, where=live)
    wells_a, wells_b = a["wells"][1], b["wells"][1]
    check(sorted(set(wells_a["well"])) == sorted(set(wells_b["well"])), f"{what}: well numbers")
    nodes_a, nodes_b = a["well_nodes"][1], b["well_nodes"][1]
    check(list(zip(nodes_a["well"], nodes_a["node"])) == list(zip(nodes_b["well"], nodes_b["node"])),
          f"{what}: screened nodes")
    check(not b["rivers"][0], f"{what}: river pieces from a data file")
    return a


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stderr


def main():
    preview, examples, expected = sys.argv[1:4]
    names = sorted(n for n in os.listdir(expected)
                   if os.path.isfile(os.path.join(expected, n, "expected", "Kalvo.tmp")))
    check(names, "no example with an expected Kalvo.tmp")
    cases = [(n, os.path.join(examples, n), os.path.join(expected, n, "expected", "Kalvo.tmp"))
             for n in names]
    generated = tempfile.TemporaryDirectory()
    if len(sys.argv) > 5:
        program, gen_deck = sys.argv[4:6]
        deck_dir = os.path.join(generated.name, "deck")
        subprocess.run([sys.executable, gen_deck, "30000", deck_dir], check=True,
                       stdout=subprocess.DEVNULL)
        data_dir = os.path.join(generated.name, "run")
        shutil.copytree(deck_dir, data_dir)
        status, err = run([program, "bench"], data_dir)
        check(status == 0, f"generated deck: the program's status {status}: {err}")
        cases.append(("generated", deck_dir, os.path.join(data_dir, "Kalvo.tmp")))
    for name, deck_dir, data in cases:
        with tempfile.TemporaryDirectory() as scratch:
            a_dir = os.path.join(scratch, "deck")
            b_dir = os.path.join(scratch, "data")
            os.mkdir(a_dir)
            os.mkdir(b_dir)
            prefix = cp.copy_deck(deck_dir, a_dir)
            status, err = run([preview, prefix], a_dir)
            check(status == 0, f"{name}: preview of the deck: status {status}: {err}")
            shutil.copy(data, os.path.join(b_dir, "Kalvo.tmp"))
            status, err = run([preview, "--data-file", "Kalvo.tmp", "out"], b_dir)
            check(status == 0, f"{name}: preview of the data file: status {status}: {err}")
            check(open(os.path.join(b_dir, "Kalvo.tmp"), "rb").read() == open(data, "rb").read(),
                  f"{name}: the data file changed")
            pa = cp.periods_of(a_dir, prefix)
            pb = cp.periods_of(b_dir, "out")
            check([t for t, _ in pa] == [t for t, _ in pb],
                  f"{name}: period end times {[t for t, _ in pa]} vs {[t for t, _ in pb]}")
            u = units_of(os.path.join(a_dir, prefix + ".trans.dat"))
            for (_, base_a), (_, base_b) in zip(pa, pb):
                compare_period(name, base_a, base_b, u)
            # Without out_prefix the files are named after the file's prefix;
            # --ascii gives the same values as text.
            status, err = run([preview, "--ascii", "--data-file", "Kalvo.tmp"], b_dir)
            check(status == 0 and os.path.exists(os.path.join(b_dir, prefix + "_1.vtr")),
                  f"{name}: --data-file without out_prefix: status {status}: {err}")
            if status == 0:
                t = cp.read_xml(os.path.join(b_dir, prefix + "_1"))
                bb = cp.read_xml(os.path.join(b_dir, "out_1"))
                check(cp.same(t["cells"].get("kx", []), bb["cells"].get("kx", [])) and
                      t["points"]["boundary_kind"] == bb["points"]["boundary_kind"],
                      f"{name}: --ascii values")
        print(f"{name}: checked")
    generated.cleanup()

    # The errors of the command line and of the file.
    with tempfile.TemporaryDirectory() as scratch:
        good = os.path.join(expected, names[0], "expected", "Kalvo.tmp") if names else None
        lines = open(good).read().split("\n") if good else []
        open(os.path.join(scratch, "cut.tmp"), "w").write("\n".join(lines[:60]) + "\n")
        unit = next(i for i, l in enumerate(lines) if l.startswith("C.1.5 ")) + 1
        bad = lines[:unit] + ["     four"] + lines[unit + 1:]
        open(os.path.join(scratch, "bad.tmp"), "w").write("\n".join(bad))
        cases = [
            (["--data-file", "cut.tmp", "p"], 1, "cut.tmp:61: record"),
            (["--data-file", "bad.tmp", "p"], 1, f"bad.tmp:{unit + 1}: record 1.5 TMUNIT"),
            (["--data-file", "missing.tmp", "p"], 1, "missing.tmp"),
            (["--data-file"], 1, "Usage:"),
            (["--data-file", "cut.tmp", "p", "q"], 1, "Usage:"),
        ]
        for args, status_expected, text in cases:
            status, err = run([preview, *args], scratch)
            check(status == status_expected and text in err,
                  f"{args}: status {status}, message {err!r}")
            check(not any(f.startswith("p") and f.endswith((".vtr", ".pvd"))
                          for f in os.listdir(scratch)), f"{args}: files written")
        print("errors: checked")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
