"""Loads and runs from many threads at once: each gets its own deck, the
working directory is never changed, and two runs in one directory meet
the directory's lock."""
import fcntl
import os
import shutil
import threading

import diruderero
from conftest import EXAMPLES


def _copies(root, names, copies):
    """Copies of the examples under root, and the title each loads with."""
    dirs, titles = [], {}
    for name in names:
        for i in range(copies):
            d = root / f"{name}-{i}"
            shutil.copytree(EXAMPLES / name, d)
            dirs.append((name, d))
        titles[name] = diruderero.load(name, directory=dirs[-1][1]).title
    return dirs, titles


def test_loads_of_many_threads_each_get_their_own_deck(tmp_path, monkeypatch):
    names = ["confined", "steady_river"]
    dirs, titles = _copies(tmp_path, names, 4)
    assert titles["confined"] != titles["steady_river"]
    # Relative directories, taken from the working directory, which must
    # stay where it is while the loads go on.
    monkeypatch.chdir(tmp_path)
    (tmp_path / "marker.txt").write_text("here\n")
    wrong, errors, marker = [], [], {"reads": 0, "failures": 0}
    done = threading.Event()

    def load_many(name, d):
        relative = os.path.relpath(d, tmp_path)
        for _ in range(25):
            try:
                model = diruderero.load(name, directory=relative)
            except Exception as e:  # a failure is what the test counts
                errors.append(repr(e))
                continue
            if model.title != titles[name] or not model.ok:
                wrong.append((name, model.title))

    def read_marker():
        while not done.is_set():
            try:
                with open("./marker.txt") as f:
                    if f.read() != "here\n":
                        marker["failures"] += 1
            except OSError:
                marker["failures"] += 1
            marker["reads"] += 1

    reader = threading.Thread(target=read_marker)
    reader.start()
    threads = [threading.Thread(target=load_many, args=(name, d)) for name, d in dirs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    done.set()
    reader.join()
    assert errors == []
    assert wrong == []
    assert marker["reads"] > 0 and marker["failures"] == 0
    assert os.getcwd() == str(tmp_path)


def test_runs_of_many_threads_write_their_own_directories(tmp_path):
    names = ["confined", "flow_only"]
    dirs, _ = _copies(tmp_path, names, 3)
    results = {}

    def run(name, d):
        results[d] = [diruderero.run(name, directory=d).status for _ in range(5)]

    threads = [threading.Thread(target=run, args=(name, d)) for name, d in dirs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    expected = {}
    for name, d in dirs:
        assert results[d] == [0] * 5
        data = (d / "Kalvo.tmp").read_bytes()
        assert expected.setdefault(name, data) == data
        # Nothing but the inputs and the two outputs.
        assert not [f for f in os.listdir(d) if f.startswith(".")]
    assert expected["confined"] != expected["flow_only"]


def test_a_second_run_in_a_directory_meets_its_lock(example):
    d = example("confined")
    # The lock of another process (flock, as the program takes it) on the
    # directory while run() starts.
    fd = os.open(d, os.O_RDONLY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        result = diruderero.run("confined", directory=d)
    finally:
        os.close(fd)
    assert result.status == 1
    [error] = [x for x in result.diagnostics if x.severity == "error"]
    assert error.message.startswith(f"Directory {d} is in use by another run")
    assert not (d / "Kalvo.tmp").exists()
