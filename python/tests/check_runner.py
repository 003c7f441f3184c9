#!/usr/bin/env python3
"""The runner of the module's tests cannot pass while checking nothing.

    check_runner.py PYTHON

Runs run_pytest.py on a directory without tests, and on one test that needs
the build with DIRUDERERO_BIN_DIR unset: with DIRUDERERO_REQUIRE_BUILD set,
with CI set, with CI=false, and with neither (a developer's machine).
"""
import os
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
NEEDS_BUILD = "test_run.py::test_run_reports_the_errors"

faults = []


def run(python, args, env, cwd):
    r = subprocess.run([python, str(HERE / "run_pytest.py"), *args, "-q",
                        "-p", "no:cacheprovider"],
                       env=env, cwd=cwd, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    python = sys.argv[1]
    base = {k: v for k, v in os.environ.items()
            if k not in ("DIRUDERERO_BIN_DIR", "DIRUDERERO_REQUIRE_BUILD", "CI")}
    with tempfile.TemporaryDirectory() as empty:
        status, out = run(python, [empty], base, empty)
        if status != 5 or "no test was collected" not in out:
            faults.append(f"no test collected: status {status}, expected 5\n{out}")
        cases = [
            ({"DIRUDERERO_REQUIRE_BUILD": "1"}, 1, "1 error"),
            ({"CI": "true"}, 1, "1 error"),
            ({"CI": "false"}, 0, "1 skipped"),
            ({}, 0, "1 skipped"),
        ]
        for extra, wanted, summary in cases:
            status, out = run(python, [str(HERE / NEEDS_BUILD)], {**base, **extra}, empty)
            if status != wanted or summary not in out:
                faults.append(f"build missing, {extra or 'nothing set'}: status {status}, "
                              f"expected {wanted} and '{summary}'\n{out}")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
