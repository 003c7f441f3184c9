"""Fixtures of the module's tests: the example decks and the programs."""
import os
import pathlib
import shutil

import pytest

SOURCE = pathlib.Path(os.environ.get("DIRUDERERO_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE / "examples"


@pytest.fixture
def example(tmp_path):
    """A copy of a bundled example in a scratch directory."""
    def copy(name):
        target = tmp_path / name
        shutil.copytree(EXAMPLES / name, target)
        return target
    return copy


@pytest.fixture
def bin_dir():
    """The directory of the built programs."""
    d = os.environ.get("DIRUDERERO_BIN_DIR")
    if not d:
        pytest.skip("DIRUDERERO_BIN_DIR is not set (run the tests through ctest)")
    return pathlib.Path(d)


def listing(directory):
    """Every file under a directory, with its size and modification time."""
    out = {}
    for root, _, files in os.walk(directory):
        for f in files:
            p = os.path.join(root, f)
            st = os.stat(p)
            out[os.path.relpath(p, directory)] = (st.st_size, st.st_mtime_ns)
    return out
