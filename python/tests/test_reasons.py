"""The system's reason for a file that can not be opened reaches the
diagnostics as a note."""
import os

import diruderero


def test_an_output_that_can_not_be_opened_has_its_reason(example):
    d = example("confined")
    os.mkdir(d / "Kalvo.tmp")
    result = diruderero.run("confined", directory=d)
    assert result.status == 1
    [error] = [x for x in result.diagnostics if x.severity == "error"]
    assert error.message == "Can't open temporary data file, Kalvo.tmp."
    assert error.notes == ("Is a directory",)


def test_a_property_file_that_can_not_be_opened_has_its_reason(example):
    d = example("flow_only")
    os.remove(d / "flow_only.kx.dat")
    model = diruderero.load("flow_only", directory=d)
    [error] = [x for x in model.diagnostics if x.severity == "error"]
    assert error.message == "Can't open file, flow_only.kx.dat."
    assert error.notes[0] == "No such file or directory"
