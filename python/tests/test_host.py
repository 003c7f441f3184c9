"""The module inside a host: any locale, any bytes in the deck, the deck
named the ways the check program takes it, and ok, status and counted that
agree with the programs."""
import dataclasses
import locale
import os
import random
import subprocess
from contextlib import contextmanager

import numpy as np
import pytest

import diruderero
from conftest import EXAMPLES

NAMES = sorted(p.name for p in EXAMPLES.iterdir() if p.is_dir())


def comma_locale():
    """A locale with a decimal comma that the system has, or None."""
    before = locale.setlocale(locale.LC_ALL)
    try:
        for name in ("de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"):
            try:
                locale.setlocale(locale.LC_ALL, name)
            except locale.Error:
                continue
            if locale.localeconv()["decimal_point"] == ",":
                return name
    finally:
        locale.setlocale(locale.LC_ALL, before)
    return None


@contextmanager
def in_locale(name):
    before = locale.setlocale(locale.LC_ALL)
    locale.setlocale(locale.LC_ALL, name)
    try:
        yield
    finally:
        locale.setlocale(locale.LC_ALL, before)


def flat(value, path="model"):
    """Every number, array and text a model holds, by where it is."""
    out = {}
    if isinstance(value, np.ndarray):
        out[path] = value
    elif dataclasses.is_dataclass(value):
        for f in dataclasses.fields(value):
            out.update(flat(getattr(value, f.name), f"{path}.{f.name}"))
    elif isinstance(value, (list, tuple)):
        for i, v in enumerate(value):
            out.update(flat(v, f"{path}[{i}]"))
    elif isinstance(value, dict):
        for k, v in value.items():
            out.update(flat(v, f"{path}[{k!r}]"))
    elif isinstance(value, diruderero.Model):
        for k, v in vars(value).items():
            if k != "console":
                out.update(flat(v, f"{path}.{k}"))
    else:
        out[path] = value
    return out


@pytest.mark.parametrize("name", NAMES)
def test_a_decimal_comma_locale_gives_the_values_of_the_c_locale(name, example):
    comma = comma_locale()
    if comma is None:
        pytest.skip("no locale with a decimal comma (Debian: locales-all)")
    d = example(name)
    plain = diruderero.load(name, directory=d)
    diruderero.run(name, directory=d)
    files = {f: (d / f).read_bytes() for f in ("Kalvo.tmp", f"{name}.log")}
    with in_locale(comma):
        hosted = diruderero.load(name, directory=d)
        result = diruderero.run(name, directory=d)
        # The host's own formatting is its locale's still.
        assert locale.str(0.5) == "0,5"
    assert plain.ok and hosted.ok and result.status == 0
    a, b = flat(plain), flat(hosted)
    assert a.keys() == b.keys()
    for key in a:
        if isinstance(a[key], np.ndarray):
            np.testing.assert_array_equal(a[key], b[key], err_msg=key)
        else:
            assert a[key] == b[key] or (a[key] != a[key] and b[key] != b[key]), key
    for f, content in files.items():
        assert (d / f).read_bytes() == content, f


def latin1_deck(d):
    """The confined example with Latin-1 bytes in its title and a comment."""
    deck = d / "confined.trans.dat"
    text = deck.read_bytes()
    text = text.replace(b"Example confined model.", b"Mod\xe8le de M\xfcller, \xb0C")
    return deck.write_bytes(text + b"# fin du fichier \xe9\xe8\n")


def test_a_latin1_deck_loads_and_runs_keeping_its_bytes(example):
    d = example("confined")
    latin1_deck(d)
    m = diruderero.load("confined", directory=d)
    assert m.ok and m.status == 0
    first = m.title.split("\n")[0].strip()
    assert first.encode("utf-8", "surrogateescape") == b"Mod\xe8le de M\xfcller, \xb0C"
    result = diruderero.run("confined", directory=d)
    assert result.status == 0 and result.ok
    log = (d / "confined.log").read_bytes()
    assert b"Mod\xe8le de M\xfcller" in log
    assert result.console.endswith("Clean up...\n")
    # A deck written from the loaded title keeps the bytes too.
    written = diruderero.Deck().title(first).write(d / "again", "t")
    assert b"Mod\xe8le de M\xfcller" in open(written[0], "rb").read()


def test_an_error_on_a_line_of_other_bytes_is_a_diagnostic(example):
    d = example("confined")
    deck = d / "confined.trans.dat"
    deck.write_bytes(deck.read_bytes().replace(b"-porosity", b"-p\xf6rosity", 1))
    m = diruderero.load("confined", directory=d)
    assert not m.ok and m.status == 1
    # The line the message quotes holds the byte as it was.
    quoted = [x.message for x in m.errors if "rosity" in x.message]
    assert quoted and all(q.strip().encode("utf-8", "surrogateescape") ==
                          b"-p\xf6rosity           0.25" for q in quoted)
    result = diruderero.run("confined", directory=d)
    assert result.status == 1 and not result.ok
    assert b"-p\xf6rosity" in (d / "confined.log").read_bytes()
    assert "-p\udcf6rosity" in result.console


@pytest.mark.parametrize("seed", range(8))
def test_random_bytes_never_raise(seed, tmp_path, bin_dir):
    rng = random.Random(seed)
    # Bytes of every value, with the deck's own words among them.
    words = [b"GRID", b"-uniform x 0 1 3", b"MEDIA", b"-zone 0 0 0 1 1 1", b"END", b"\n",
             b"TITLE", b";", b"\\", b"#", b"-kx 1e400", b"\xff\xfe", b"\x00"]
    data = b"".join(rng.choice(words) if rng.random() < 0.3 else bytes([rng.randrange(256)])
                    for _ in range(rng.randrange(50, 600)))
    (tmp_path / "r.trans.dat").write_bytes(data)
    m = diruderero.load("r", directory=tmp_path)
    assert m.status in (0, 1) and m.ok == (m.status == 0 and not m.errors)
    assert all(isinstance(x.message, str) for x in m.diagnostics)
    result = diruderero.run("r", directory=tmp_path)
    assert result.status == m.status and isinstance(result.console, str)
    # The console is the program's bytes, surrogates where they are not UTF-8.
    program = subprocess.run([str(bin_dir / "diruderero"), "r"], cwd=tmp_path,
                             capture_output=True)
    assert program.returncode == result.status
    assert result.console.encode("utf-8", "surrogateescape") == program.stderr


@pytest.mark.parametrize("form", ["{d}/confined", "{d}/confined.trans.dat",
                                  "confined.trans.dat"])
def test_the_deck_named_as_the_check_program_takes_it(form, example, tmp_path):
    d = example("confined")
    name = form.format(d=d)
    where = {"directory": d} if "{d}" not in form else {}
    m = diruderero.load(name, **where)
    assert m.ok, [str(x) for x in m.diagnostics]
    assert m.prefix == "confined" and m.directory == str(d)
    assert diruderero.run(name, **where).status == 0
    assert (d / "Kalvo.tmp").exists()
    # write_preview reads the deck from where it was loaded and makes the
    # directories of its output.
    names = m.write_preview(tmp_path / "out" / "deeper" / "confined")
    assert os.path.isfile(tmp_path / "out" / "deeper" / "confined.pvd")
    assert all(os.path.isfile(n) for n in names)


def test_a_directory_in_the_prefix_is_taken_within_the_directory_argument(example):
    d = example("confined")
    m = diruderero.load("confined/confined.trans.dat", directory=d.parent)
    assert m.ok and m.prefix == "confined" and m.directory == str(d)


def test_ok_status_and_counted_agree_with_the_programs(example, bin_dir):
    """An error the run does not count (a second value after -porosity)
    leaves the program's status 0, and ok False, as the check program's
    status 1 says; counted errors give status 1 in both."""
    d = example("confined")
    deck = d / "confined.trans.dat"
    text = deck.read_text()
    assert "-porosity           0.25" in text
    deck.write_text(text.replace("-porosity           0.25", "-porosity           0.25 0.3"))
    m = diruderero.load("confined", directory=d)
    result = diruderero.run("confined", directory=d)
    program = subprocess.run([str(bin_dir / "diruderero"), "confined"], cwd=d,
                             capture_output=True)
    check = subprocess.run([str(bin_dir / "diruderero-check"), "confined"], cwd=d,
                           capture_output=True)
    assert m.status == result.status == program.returncode == 0
    assert [(x.message, x.counted) for x in m.errors] == [
        ("Expected single property value after identifier", False),
        ("        porosity           0.25 0.3", False)]
    assert not m.ok and not result.ok and check.returncode == 1
