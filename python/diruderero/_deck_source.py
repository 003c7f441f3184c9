"""A deck read from its text: the logical lines as the program's line
reader makes them, grouped into blocks and definitions that know their
place in the text, so that a changed definition is written anew and every
other byte is kept."""

from __future__ import annotations

import os
import re
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Tuple

from . import _core

# The characters C's isspace takes in the C locale.
_SPACE = " \t\n\v\f\r"
_FIRST_TOKEN = re.compile(r"[ \t\n\v\f\r]*([^ \t\n\v\f\r,;]*)")
_SPLIT = re.compile(r"[ \t\n\v\f\r,]+")
_ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


def _lower(word: str) -> str:
    """Lower case as the reader makes it: A-Z only."""
    return word.translate(_ASCII_LOWER)


def _rows() -> Dict[str, Tuple[Tuple[str, str], ...]]:
    return _core.block_options


def _canonical_keywords() -> Dict[str, str]:
    """Each keyword and the first keyword of the table that begins the same
    block: the one whose option rows are the same (RIVERS for RIVER,
    SPECIFIED_VALUE_BC for SPECIFIED_BC, ...); a block without options is
    its own."""
    out: Dict[str, str] = {}
    first: Dict[Tuple[Tuple[str, str], ...], str] = {}
    for keyword, rows in _rows().items():
        out[keyword] = first.setdefault(rows, keyword) if rows else keyword
    return out


_CANONICAL = _canonical_keywords()
# Blocks whose definitions begin at a zone (HEAD_IC also at a water table).
_ZONE_BLOCKS = {_CANONICAL[k] for k in ("media", "head_ic", "chemistry_ic",
                                        "specified_value_bc", "flux_bc", "leaky_bc",
                                        "print_locations")}
_WELL = _CANONICAL["well"]
_RIVER = _CANONICAL["river"]


def find_row(keyword: str, word: str, exact: bool = False) -> Optional[Tuple[str, str]]:
    """The row (name, synonym's name) the reader takes for an option word
    (without its dash) in the block of `keyword`: the first whose name
    begins with it, or equals it where `exact`."""
    lower = _lower(word)
    for name, synonym in _rows().get(keyword, ()):
        if (name == lower) if exact else name.startswith(lower):
            return name, synonym
    return None


@dataclass
class Line:
    """A logical line: `start` and `end` are offsets into the text (`end` at
    its terminator: the `;`, the line end or the end of the text), `text`
    what the reader sees of it (backslashes and what they escape dropped,
    cut at `#`), `offsets` the text offset of each character of `text`."""

    start: int
    end: int
    text: str
    offsets: List[int]
    number: int  # the physical line it begins on, from 1
    terminator: str  # ";", "\n" or ""
    kind: str = "blank"  # blank, keyword, option, unknown_option, data
    keyword: str = ""  # the keyword of a keyword line, as the table has it
    row: Optional[Tuple[str, str]] = None  # an option line's row
    word: str = ""  # an option line's first word, as written

    def tokens(self) -> List[str]:
        return [t for t in _SPLIT.split(self.text.split(";")[0]) if t]

    def content(self) -> Tuple[int, int]:
        """The text offsets of its first and past its last visible character."""
        stripped = self.text.rstrip(_SPACE)
        lead = len(self.text) - len(self.text.lstrip(_SPACE))
        if not stripped:
            return self.start, self.start
        return self.offsets[lead], self.offsets[len(stripped) - 1] + 1


def logical_lines(text: str) -> List[Line]:
    """The text's logical lines as the program's line reader makes them: a
    line ends at a line end (a carriage return before it belongs to it) or
    at a `;`; a backslash and the character after it are dropped, and the
    character after those is taken as it is."""
    lines: List[Line] = []
    n = len(text)
    i = 0
    physical = 1

    def next_char() -> Tuple[str, int, int]:
        """The character at i (a CR LF as one line end), its offset, and
        the offset after it."""
        if i >= n:
            return "", i, i
        if text.startswith("\r\n", i):
            return "\n", i, i + 2
        return text[i], i, i + 1

    while i < n:
        start, first = i, physical
        chars: List[str] = []
        offsets: List[int] = []
        terminator = ""
        end = n
        while True:
            c, at, i = next_char()
            if not c:
                break
            if c == "\\":
                dropped, _, i = next_char()
                if not dropped:
                    break
                if dropped == "\n":
                    physical += 1
                c, at, i = next_char()
                if not c:
                    break
            if c == "\n":
                physical += 1
                terminator, end = "\n", at
                break
            if c == ";":
                terminator, end = ";", at
                break
            chars.append(c)
            offsets.append(at)
        raw = "".join(chars)
        hash_at = raw.find("#")
        visible = raw if hash_at < 0 else raw[:hash_at]
        lines.append(Line(start, end, visible, offsets[:len(visible)], first, terminator))
    return lines


def classify(lines: List[Line]) -> None:
    """Marks keyword, option and data lines, an option line by the rows of
    the block it is in."""
    block = ""
    for line in lines:
        if not line.text.strip(_SPACE):
            continue
        token = _FIRST_TOKEN.match(line.text).group(1)  # type: ignore[union-attr]
        lower = _lower(token)
        if lower in _core.keywords:
            line.kind, line.keyword = "keyword", lower
            block = _CANONICAL.get(lower, lower)
            continue
        if len(token) > 1 and token[0] == "-" and token[1].isascii() and token[1].isalpha():
            line.word = token
            line.row = find_row(block, token[1:])
            line.kind = "option" if line.row else "unknown_option"
            continue
        row = find_row(block, token, exact=True) if block not in ("title", "comment") else None
        if row is not None and block not in (_WELL, _RIVER):
            line.kind, line.row, line.word = "option", row, token
        else:
            line.kind = "data"


@dataclass
class Option:
    """An option of a definition: its row and its logical lines (the option
    line and the data lines that continue it)."""

    name: str  # the row's name
    synonym: str  # the name of the row it is a synonym of
    first: int  # index of the option line in the deck's lines
    last: int  # index of its last data line


class Definition:
    """One definition of a deck read from its text: a zone of MEDIA (or of
    another zone block), a WELL block, a RIVER block (and each of its
    points), or a block's own settings (TIME_CONTROL, UNITS, ...).

    `value(option)` is an option's value as the text has it, and
    `set(option, value)` gives it a new one, written with the same checks
    and forms as Deck's own methods; the rest of the deck keeps its text."""

    def __init__(self, source: "Source", keyword: str, period: int, first: int,
                 last: int) -> None:
        self._source = source
        #: The block's keyword, upper case, as the table names it (RIVER for RIVERS, ...).
        self.keyword = keyword.upper()
        #: The simulation period, from 1.
        self.period = period
        self.first = first
        self.last = last
        self.options: List[Option] = []
        #: A zone definition's zone (x1, y1, z1, x2, y2, z2), as numbers where they are.
        self.zone: Optional[Tuple[float, ...]] = None
        #: A WELL's or RIVER's number, where the keyword line gives one.
        self.number: Optional[int] = None
        #: The text after the WELL or RIVER keyword and its number.
        self.description = ""
        #: A river point's x and y.
        self.point: Optional[Tuple[float, float]] = None
        #: A RIVER's points, each a Definition of its own options.
        self.points: List["Definition"] = []

    def __repr__(self) -> str:
        what = self.keyword
        if self.number is not None:
            what += f" {self.number}"
        if self.zone is not None:
            what += f" zone {' '.join(f'{v:g}' for v in self.zone)}"
        if self.point is not None:
            what += f" point {self.point[0]:g} {self.point[1]:g}"
        return f"<Definition {what}, period {self.period}, line {self.line}>"

    @property
    def line(self) -> int:
        """The physical line (from 1) the definition begins on."""
        return self._source.lines[self.first].number

    def option_names(self) -> List[str]:
        """The options given, in order, each by the first name of its row's
        synonyms (-stor is specific_storage)."""
        return [o.synonym for o in self.options]

    def _find(self, option: str) -> List[Option]:
        row = find_row(self._source.block_keyword(self.keyword), option.lstrip("-"))
        if row is None:
            raise ValueError(f"{self.keyword} has no option {option!r}")
        return [o for o in self.options if o.synonym == row[1]]

    def value(self, option: str) -> Optional[str]:
        """The value text of an option (its last occurrence), lines joined
        by newlines, as the deck has it; None when the option is not given."""
        found = self._find(option)
        if not found:
            return None
        o = found[-1]
        lines = self._source.lines
        first = lines[o.first]
        word_end = first.text.find(first.word) + len(first.word)
        parts = [first.text[word_end:].strip(_SPACE)]
        parts += [lines[k].text.strip(_SPACE) for k in range(o.first + 1, o.last + 1)
                  if lines[k].kind == "data"]
        return "\n".join(p for p in parts if p)

    def set(self, option: str, value: object) -> "Definition":
        """Gives an option a new value (a number, text, a bool switch, a
        tuple of numbers, a linear(...) or an array as in Deck's methods);
        the option's lines are written anew and nothing else. An option not
        given yet is added after the definition's last line."""
        name = option.lstrip("-")
        row = find_row(self._source.block_keyword(self.keyword), name)
        if row is None:
            raise ValueError(f"{self.keyword} has no option {option!r}")
        render = self._source.renderer(self, row, value)
        found = self._find(name)
        if found:
            self._source.replace(found[0], render)
            for extra in found[1:]:
                self._source.remove(extra)
        else:
            self._source.append(self, row, render)
        return self


@dataclass
class Block:
    """A keyword block of a read deck."""

    keyword: str  # as the table has it, lower case
    period: int
    first: int  # index of the keyword line
    last: int  # index of its last line
    settings: Optional[Definition] = None
    definitions: List[Definition] = field(default_factory=list)


# A rendering of an option's new text: given the deck's prefix and the
# property files written so far (name: text), returns the lines (the first
# without indentation) and adds any file it needs.
Render = Callable[[str, Dict[str, str]], List[str]]


def _number_or_none(word: str) -> Optional[float]:
    try:
        return float(word)
    except ValueError:
        return None


class Source:
    """The text of a read deck, its lines, blocks and definitions, the
    property files it names and the changes made to it."""

    def __init__(self, text: str, files: Dict[str, bytes]) -> None:
        self.text = text
        self.newline = "\r\n" if "\r\n" in text else "\n"
        self.lines = logical_lines(text)
        classify(self.lines)
        #: Property files named by the deck, read when it was: name: bytes.
        self.files = files
        self.blocks: List[Block] = []
        self.periods = 1
        # Replaced spans by their start (start, end, new text), and
        # insertions (offset, what goes before the new text, new text).
        self._edits: Dict[int, Tuple[int, int, Render]] = {}
        self._inserts: List[Tuple[int, str, Render]] = []
        self.renderer: Callable[[Definition, Tuple[str, str], object], Render]
        self._build()

    @staticmethod
    def block_keyword(keyword: str) -> str:
        return _CANONICAL.get(keyword.lower(), keyword.lower())

    # -----------------------------------------------------------------
    def _build(self) -> None:
        period = 1
        block: Optional[Block] = None
        for k, line in enumerate(self.lines):
            if line.kind == "keyword":
                if block is not None:
                    self._close(block)
                    block = None
                if line.keyword == "end":
                    period += 1
                    continue
                if line.keyword == "eof":
                    break
                block = Block(line.keyword, period, k, k)
            elif block is not None and line.kind != "blank":
                block.last = k
        if block is not None:
            self._close(block)
        self.periods = max(1, period - 1) if self._ends_with_end() else period

    def _ends_with_end(self) -> bool:
        for line in reversed(self.lines):
            if line.kind != "blank":
                return line.kind == "keyword" and line.keyword == "end"
        return False

    def _close(self, block: Block) -> None:
        self.blocks.append(block)
        keyword = _CANONICAL.get(block.keyword, block.keyword)
        settings = Definition(self, keyword, block.period, block.first, block.last)
        block.settings = settings
        header = self.lines[block.first]
        current = settings
        option: Optional[Option] = None
        if keyword in (_WELL, _RIVER):
            rest = re.match(r"[ \t\v\f\r]*[^ \t\v\f\r,;]*[ \t\v\f\r,]*(.*)", header.text)
            description = rest.group(1) if rest else ""  # type: ignore[union-attr]
            number = re.match(r"([+-]?\d+)(?:[ \t\v\f\r,]+|$)(.*)", description)
            if number:
                settings.number = int(number.group(1))
                description = number.group(2)
            settings.description = description.strip(_SPACE)
        for k in range(block.first + 1, block.last + 1):
            line = self.lines[k]
            if line.kind == "blank":
                continue
            if line.kind == "option" and line.row is not None:
                name, synonym = line.row
                if keyword in _ZONE_BLOCKS and synonym in ("zone", "water_table"):
                    current = Definition(self, keyword, block.period, k, k)
                    if synonym == "zone":
                        values = [_number_or_none(w) for w in line.tokens()[1:7]]
                        if len(values) == 6 and None not in values:
                            current.zone = tuple(values)  # type: ignore[arg-type]
                    block.definitions.append(current)
                option = Option(name, synonym, k, k)
                current.options.append(option)
            elif line.kind == "data" and keyword == _RIVER:
                values = [_number_or_none(w) for w in line.tokens()[:2]]
                point = Definition(self, keyword, block.period, k, k)
                if len(values) == 2 and None not in values:
                    point.point = (values[0], values[1])  # type: ignore[assignment]
                point.number = settings.number
                settings.points.append(point)
                current, option = point, None
            elif line.kind == "data" and option is not None and keyword != _WELL:
                option.last = k
            else:
                option = None
            current.last = k
            settings.last = max(settings.last, k)

    # -----------------------------------------------------------------
    def definitions(self) -> List[Definition]:
        """Every definition in the order of the text: of a zone block its
        zones (and its settings where it has any), of another block its
        settings (a RIVER's with its points)."""
        out: List[Definition] = []
        for b in self.blocks:
            assert b.settings is not None
            if not b.definitions or b.settings.options:
                out.append(b.settings)
            out.extend(b.definitions)
        return out

    def _span(self, option: Option) -> Tuple[int, int]:
        start = self.lines[option.first].content()[0]
        end = self.lines[option.last].content()[1]
        return start, end

    def _indent(self, k: int) -> str:
        """The blanks before line k's first visible character."""
        line = self.lines[k]
        begin = line.content()[0]
        at = begin
        while at > 0 and self.text[at - 1] in " \t":
            at -= 1
        return self.text[at:begin]

    def _gap(self, option: Option) -> str:
        """The blanks between an option's word and its value, as written."""
        line = self.lines[option.first]
        at = line.text.find(line.word) + len(line.word)
        rest = line.text[at:]
        gap = rest[:len(rest) - len(rest.lstrip(" \t"))]
        return gap if gap and rest.strip(_SPACE) else " "

    def replace(self, option: Option, render: Render) -> None:
        start, end = self._span(option)
        word = self.lines[option.first].word
        gap = self._gap(option)
        indent = self._indent(option.first)
        self._edits[start] = (start, end, self._with_word(word, gap, indent, render))

    def remove(self, option: Option) -> None:
        start = self.lines[option.first].start
        end = self.lines[option.last].end
        if self.lines[option.last].terminator:
            end += 2 if self.text.startswith("\r\n", end) else 1
        self._edits[start] = (start, end, lambda prefix, files: [])

    def append(self, definition: Definition, row: Tuple[str, str], render: Render) -> None:
        last = self.lines[definition.last]
        reference = definition.options[-1].first if definition.options else definition.first
        indent = self._indent(reference)
        if not definition.options:
            indent += "    "
        lead = "; " if last.terminator == ";" else self.newline + indent
        render = self._with_word("-" + row[0], " ", indent, render)
        self._inserts.append((last.end, lead, render))

    def _with_word(self, word: str, gap: str, indent: str, render: Render) -> Render:
        def text(prefix: str, files: Dict[str, str]) -> List[str]:
            lines = render(prefix, files)
            first = word + (gap + lines[0] if lines and lines[0] else "")
            return [first] + [indent + "    " + line for line in lines[1:]]
        return text

    def render(self, prefix: str) -> Tuple[str, Dict[str, str]]:
        """The deck's text with its changes, and the property files the
        changes made (name: text)."""
        files: Dict[str, str] = {}
        pieces: List[Tuple[int, int, str]] = []
        for start, end, render in self._edits.values():
            pieces.append((start, end, self.newline.join(render(prefix, files))))
        for at, lead, render in self._inserts:
            pieces.append((at, at, lead + self.newline.join(render(prefix, files))))
        pieces.sort(key=lambda p: (p[0], p[1]))
        out: List[str] = []
        at = 0
        for start, end, new in pieces:
            if start < at:
                raise ValueError("two changes of one option overlap")
            out.append(self.text[at:start])
            out.append(new)
            at = end
        out.append(self.text[at:])
        return "".join(out), files

    # -----------------------------------------------------------------
    def file_names(self) -> List[str]:
        """The property files the deck's options name (the word after a
        value's first word beginning with f), in the order of the text."""
        names: List[str] = []
        for line in self.lines:
            if line.kind != "option":
                continue
            words = line.tokens()[1:]
            if len(words) >= 2 and words[0][:1] in ("f", "F") and words[1] not in names:
                names.append(words[1])
        return names


def read_files(directory: str, names: List[str]) -> Dict[str, bytes]:
    """The property files a deck names that lie within its directory: name:
    bytes (a file that does not exist is left out, as is a name that
    leaves the directory)."""
    out: Dict[str, bytes] = {}
    for name in names:
        if os.path.isabs(name) or ".." in name.replace("\\", "/").split("/"):
            continue
        path = os.path.join(directory, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out
