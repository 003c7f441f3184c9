"""Runs pytest with the given arguments and exits with its status.

A run that collects no test fails (pytest's status 5), with a message: a
suite that checks nothing must not pass.
"""
import sys

import pytest

status = pytest.main(sys.argv[1:])
if status == pytest.ExitCode.NO_TESTS_COLLECTED:
    print("run_pytest.py: no test was collected", file=sys.stderr)
sys.exit(int(status))
