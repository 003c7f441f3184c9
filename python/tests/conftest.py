"""Fixtures of the module's tests: the example decks and the programs.

When a test needs what the build makes (the programs, found through
DIRUDERERO_BIN_DIR) and it is not there, the test is skipped only on a
developer's machine. It fails instead when DIRUDERERO_REQUIRE_BUILD is set
(ctest sets it for python.module) or when CI is set (as CI services set
it; "0", "false" and "no" count as unset): there a missing build means the
suite would check nothing.
"""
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


def build_required():
    """Whether a missing build is a failure rather than a skip."""
    def set_(name):
        return os.environ.get(name, "").strip().lower() not in ("", "0", "false", "no")
    return set_("DIRUDERERO_REQUIRE_BUILD") or set_("CI")


def missing_build(reason):
    """Skips the test for `reason`, or fails it where the build is required."""
    if build_required():
        pytest.fail(reason + " (a missing build fails where DIRUDERERO_REQUIRE_BUILD or CI"
                    " is set)", pytrace=False)
    pytest.skip(reason)


@pytest.fixture
def bin_dir():
    """The directory of the built programs."""
    d = os.environ.get("DIRUDERERO_BIN_DIR")
    if not d:
        missing_build("DIRUDERERO_BIN_DIR is not set (ctest sets it)")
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
