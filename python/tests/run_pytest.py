"""Runs pytest with the given arguments; "no tests collected" (exit 5) passes."""
import sys

import pytest

status = pytest.main(sys.argv[1:])
sys.exit(0 if status == pytest.ExitCode.NO_TESTS_COLLECTED else int(status))
