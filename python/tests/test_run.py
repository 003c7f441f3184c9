"""run(): the whole program in-process, and the diagnostics compared with
those of the check program."""
import json
import os
import shutil
import subprocess

import pytest

import diruderero
from conftest import EXAMPLES, missing_build


@pytest.mark.parametrize("name", ["confined", "multi_period", "steady_river", "flow_only"])
def test_run_writes_what_the_program_writes(name, example, bin_dir):
    mine = example(name)
    theirs = mine.parent / (name + "-program")
    shutil.copytree(EXAMPLES / name, theirs)
    program = subprocess.run([str(bin_dir / "diruderero"), name], cwd=theirs,
                             capture_output=True, text=True)
    here = os.getcwd()
    result = diruderero.run(name, directory=mine)
    assert os.getcwd() == here
    assert result.status == program.returncode == 0
    assert result.console == program.stderr
    for f in ("Kalvo.tmp", name + ".log"):
        assert (mine / f).read_bytes() == (theirs / f).read_bytes(), f
    # Every record is a message of the console, in its order.
    printed = [f"{x.severity.upper()}: {x.message}" for x in result.diagnostics]
    position = 0
    for line in printed:
        position = program.stderr.index(line, position) + len(line)
    assert len(printed) == program.stderr.count("WARNING: ") + program.stderr.count("ERROR: ")


def test_run_reports_the_errors(example, bin_dir):
    d = example("confined")
    deck = d / "confined.trans.dat"
    deck.write_text(deck.read_text().replace("-time_end    30 days", "-time_end    30 weeks"))
    result = diruderero.run("confined", directory=d)
    assert result.status == 1 and not result.ok
    assert [(x.severity, x.stage, x.message) for x in result.diagnostics] == [
        ("error", "check", "Input units, weeks, can not be converted to SI units, s.\n"
                           "       Conversion produced, weeks."),
        ("error", "check", "time_end in TIME_CONTROL data block.."),
        ("error", "check", "Stopping because of input errors."),
    ]
    assert result.console.endswith("ERROR: Stopping because of input errors.\nStopping.\n")
    assert (d / "confined.log").read_text().endswith(
        "ERROR: Stopping because of input errors.\nStopping.\n")


@pytest.mark.parametrize("name, edits, ok", [
    # Errors of the check stage and of reading.
    ("confined", [("-time_end    30 days", "-time_end    30 weeks"),
                  ("-porosity           0.25", "-porosity           by_element 3*0.25")], False),
    # The warnings of the write stage (the free surface's compressibilities).
    ("steady_river", [], True),
])
def test_diagnostics_equal_what_the_check_program_prints(name, edits, ok, example, bin_dir):
    check = bin_dir / "diruderero-check"
    if not check.exists():
        missing_build("no diruderero-check program next to diruderero: nothing to compare with")
    d = example(name)
    deck = d / f"{name}.trans.dat"
    text = deck.read_text()
    for old, new in edits:
        assert old in text
        text = text.replace(old, new)
    deck.write_text(text)
    printed = subprocess.run([str(check), "--format=json", name], cwd=d,
                             capture_output=True, text=True)
    # The check program's notes on boundary precedence are records of
    # their own (severity "note"); the run's records are the messages.
    records = [r for r in json.loads(printed.stdout)["diagnostics"]
               if r["severity"] != "note"]
    assert records
    m = diruderero.load(name, directory=d)
    assert m.ok == ok
    assert [(x.severity, x.message, x.file, x.line, x.counted, list(x.notes))
            for x in m.diagnostics] == [
        (r["severity"], r["message"], r["file"], r["line"], r["counted"], list(r["notes"]))
        for r in records]
