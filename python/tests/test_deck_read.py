"""Deck.read(): a deck read into a Deck and written back is the same text,
and so gives the same Kalvo.tmp; a changed definition changes that
definition's lines and nothing else."""
import difflib
import shutil

import numpy as np
import pytest

import diruderero
from diruderero import Deck, linear
from conftest import EXAMPLES
from test_data_file import CASES


def _copy_model(source, target, deck):
    """The files of a model's directory besides the deck and the property
    files it names (the chemistry data file, the database, ...)."""
    skip = set(deck.property_files)
    for path in source.iterdir():
        if path.is_file() and not path.name.endswith(".trans.dat") and path.name not in skip:
            shutil.copy(path, target / path.name)


@pytest.mark.parametrize("directory, prefix, kalvo", CASES, ids=[c[1] for c in CASES])
def test_a_deck_written_back_unchanged_gives_the_same_data_file(tmp_path, directory, prefix,
                                                                 kalvo):
    deck = Deck.read(prefix, directory=directory)
    written = deck.write(tmp_path)
    assert (tmp_path / f"{prefix}.trans.dat").read_bytes() == \
        (directory / f"{prefix}.trans.dat").read_bytes()
    for name in deck.property_files:
        assert (tmp_path / name).read_bytes() == (directory / name).read_bytes()
    assert len(written) == 1 + len(deck.property_files)
    _copy_model(directory, tmp_path, deck)
    result = diruderero.run(prefix, directory=tmp_path)
    assert result.status == 0, result.console
    assert (tmp_path / "Kalvo.tmp").read_bytes() == kalvo.read_bytes()


def _changed_lines(before, after):
    """The lines (from 1) of `before` that differ, and the lines that replace them."""
    old, new = set(), []
    matcher = difflib.SequenceMatcher(a=before.splitlines(), b=after.splitlines(), autojunk=False)
    for op, a1, a2, b1, b2 in matcher.get_opcodes():
        if op != "equal":
            old.update(range(a1 + 1, a2 + 1))
            new += after.splitlines()[b1:b2]
    return old, new


def _kx(deck):
    return deck.definitions("MEDIA")[0]


# One definition changed in an example: the change, the lines of the
# original deck it may touch (the definition's), the new lines, and what
# load() finds of it.
EDITS = [
    ("media zone kx", "multi_period", lambda d: _kx(d).set("kx", 30),
     "        -Kx                 30",
     lambda m: np.all(m.kx == 30) and np.all(m.ky == 25)),
    ("well rate in period 2", "multi_period", lambda d: d.find_well(1, period=2).set("pumpage", 300),
     "    -pumpage    300",
     lambda m: m.periods[1].well_rates[1] == -300 and m.periods[0].well_rates[1] == -100),
    ("river stage", "multi_period", lambda d: d.find_river(1).points[0].set("head", 17.25),
     "        -head     17.25",
     lambda m: list(m.periods[0].river_heads[1]) == [17.25, 17]),
    ("time end", "confined", lambda d: d.find_block("TIME_CONTROL").set("time_end", "40 days"),
     None, lambda m: m.periods[0].time_end == 40),
    ("a file property made a constant", "flow_only", lambda d: _kx(d).set("kx", 3),
     "        -kx                 3", lambda m: np.all(m.kx == 3)),
    ("a linear head", "multi_period",
     lambda d: d.definitions("SPECIFIED_VALUE_BC", period=2)[0].set("head", linear("y", 17, 0, 18, 400)),
     "        -head                 y 17 0 18 400",
     lambda m: list(m.periods[1].specified.on_grid("head")[0, :, 0]) == [17, 17.25, 17.5, 17.75, 18]),
]


@pytest.mark.parametrize("what, name, change, new_line, effect", EDITS, ids=[e[0] for e in EDITS])
def test_a_changed_definition_changes_only_its_lines(tmp_path, what, name, change, new_line,
                                                     effect):
    source = EXAMPLES / name
    deck = Deck.read(name, directory=source)
    before = (source / f"{name}.trans.dat").read_text()
    changed = change(deck)
    deck.write(tmp_path)
    after = (tmp_path / f"{name}.trans.dat").read_text()
    old, new = _changed_lines(before, after)
    first = changed.line
    last = first + len(changed_text_lines(deck, changed)) - 1
    assert old and min(old) >= first and max(old) <= max(last, first), (old, first, last)
    if new_line is not None:
        assert new == [new_line]
    _copy_model(source, tmp_path, deck)
    m = diruderero.load(name, directory=tmp_path)
    assert m.ok, [str(d) for d in m.diagnostics]
    assert effect(m)


def changed_text_lines(deck, definition):
    """The physical lines of a definition in the deck as read."""
    lines = deck._source.lines
    return range(lines[definition.first].number, lines[definition.last].number + 1)


def test_an_array_too_large_for_the_deck_goes_to_a_new_property_file(tmp_path):
    source = EXAMPLES / "flow_only"
    deck = Deck.read("flow_only", directory=source)
    model = diruderero.load("flow_only", directory=source)
    zone = _kx(deck)
    big = np.where(model.kx > 1, model.kx, 0.25)
    # Large enough for a file: the example's zone has 48 elements.
    old = diruderero._deck.FILE_THRESHOLD
    diruderero._deck.FILE_THRESHOLD = 10
    try:
        zone.set("ky", big)
        deck.write(tmp_path)
    finally:
        diruderero._deck.FILE_THRESHOLD = old
    text = (tmp_path / "flow_only.trans.dat").read_text()
    assert "-ky                 file flow_only.media.ky.1.dat" in text
    assert (tmp_path / "flow_only.kx.dat").read_bytes() == (source / "flow_only.kx.dat").read_bytes()
    m = diruderero.load("flow_only", directory=tmp_path)
    assert m.ok and np.array_equal(m.ky, big) and np.array_equal(m.kx, model.kx)


# A deck of the line rules: pieces split by ';', a line continued by a
# backslash, CR LF line ends, abbreviated options and synonyms, comments
# after values, a Latin-1 title and an option given twice.
RULES = (b"TITLE\r\n Ols\xe9n's model\r\n"
         b"UNITS; -time d; -hor m; -vert m; -head m; -k m/d; -s 1/m\r\n"
         b"   -well_diameter m; -well_p m^3/d\r\n"
         b"GRID\r\n -uniform x 0 100 3\r\n -uniform y 0 100 3\r\n -uniform z 0 10 2\r\n"
         b"MEDIA\r\n -zone 0 0 0 100 100 10\r\n  -kx 10;  -ky 10;  -kz 1   # sand\r\n"
         b"  -poros 0.2\r\n  -stor \\\r\n 1e-5\r\n"
         b"FLOW_ONLY true\r\n"
         b"HEAD_IC\r\n -zone 0 0 0 100 100 10\r\n  -head 9\r\n"
         b"SPECIFIED_VALUE_BC\r\n -zone 0 0 0 0 100 10\r\n  -head 9\r\n"
         b"WELL 7 A well\r\n 50 50\r\n -diam 0.2\r\n -e 1 9\r\n -p 10\r\n -p 20 # the later wins\r\n"
         b"TIME_CONTROL\r\n -time_step 1\r\n -time_end 10\r\nEND\r\n")


@pytest.fixture
def rules(tmp_path):
    (tmp_path / "r.trans.dat").write_bytes(RULES)
    return tmp_path


def test_line_rules_are_kept_and_a_change_writes_its_option_alone(rules, tmp_path):
    deck = Deck.read("r", directory=rules)
    out = tmp_path / "out"
    deck.write(out)
    assert (out / "r.trans.dat").read_bytes() == RULES
    media = _kx(deck)
    assert media.zone == (0, 0, 0, 100, 100, 10)
    assert media.option_names() == ["zone", "kx", "ky", "kz", "porosity", "specific_storage"]
    assert media.value("specific_storage") == "1e-5"
    well = deck.find_well(7)
    assert well.description == "A well" and well.value("pumping_rate") == "20"
    media.set("ky", 12)             # a piece of a line split by ';'
    media.set("storage", 2e-5)      # a value continued by a backslash
    media.set("kz", np.full(4, 0.5))  # a list in the middle of a line, its comment kept
    well.set("pumping_rate", 30)    # given twice: written once
    deck.write(out)
    expected = RULES.replace(b"-ky 10;", b"-ky 12;") \
        .replace(b"-stor \\\r\n 1e-5", b"-stor  2e-05") \
        .replace(b"-kz 1   # sand", b"-kz by_element\r\n      4*0.5   # sand") \
        .replace(b" -p 10\r\n -p 20 # the later wins\r\n", b" -p 30\r\n")
    assert (out / "r.trans.dat").read_bytes() == expected
    m = diruderero.load("r", directory=out)
    assert m.ok, [str(d) for d in m.diagnostics]
    assert m.title.split("\n")[0].strip() == "Ols\udce9n's model"
    assert np.all(m.ky == 12) and np.all(m.kz == 0.5) and np.all(m.specific_storage == 2e-5)
    assert m.periods[0].well_rates[7] == -30


def test_changes_are_checked_as_the_deck_methods_check_them(rules):
    deck = Deck.read("r", directory=rules)
    media = _kx(deck)
    with pytest.raises(ValueError, match="no option"):
        media.set("colour", 1)
    with pytest.raises(ValueError, match="must be a number"):
        media.set("kx", True)
    with pytest.raises(ValueError, match="finite"):
        media.set("kx", [1.0, float("nan")])
    with pytest.raises(ValueError, match="semicolon"):
        deck.find_block("UNITS").set("time", "d; -head ft")
    with pytest.raises(ValueError, match="through its definitions"):
        deck.media((0, 0, 0, 1, 1, 1), kx=1)
    with pytest.raises(KeyError):
        deck.find_well(7, period=2)
    assert deck.text()[0] == RULES.decode("utf-8", "surrogateescape")
