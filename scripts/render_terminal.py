#!/usr/bin/env python3
"""Renders a terminal screen captured with colours (`tmux capture-pane -e -p`)
to a PNG, for the pictures of the documentation.

    render_terminal.py CAPTURE.ans OUT.png [COLUMNS ROWS]

Needs Pillow (Debian python3-pil) and the DejaVu Sans Mono font
(fonts-dejavu-core). Understands the SGR sequences tmux writes: reset, bold,
reverse, the 8 and 16 colours and the 256-colour palette.
"""
import re
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
BASE = [(0, 0, 0), (178, 24, 24), (24, 140, 24), (160, 110, 0), (30, 60, 200), (160, 40, 160),
        (20, 140, 150), (200, 200, 200), (104, 104, 104), (230, 60, 60), (60, 190, 60),
        (200, 160, 0), (80, 110, 240), (210, 80, 210), (60, 190, 200), (255, 255, 255)]
FG, BG = (30, 30, 30), (253, 253, 248)


def palette(n):
    if n < 16:
        return BASE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return steps[n // 36], steps[(n // 6) % 6], steps[n % 6]
    v = 8 + 10 * (n - 232)
    return v, v, v


def parse(text, columns, rows):
    cells = [[(" ", FG, BG, False)] * columns for _ in range(rows)]
    fg, bg, bold, reverse = FG, BG, False, False
    for y, line in enumerate(text.split("\n")[:rows]):
        x = 0
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                codes = [int(c) if c else 0 for c in part[2:-1].split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        fg, bg, bold, reverse = FG, BG, False, False
                    elif c == 1:
                        bold = True
                    elif c == 22:
                        bold = False
                    elif c == 7:
                        reverse = True
                    elif c == 27:
                        reverse = False
                    elif 30 <= c <= 37:
                        fg = BASE[c - 30]
                    elif 90 <= c <= 97:
                        fg = BASE[c - 90 + 8]
                    elif c == 39:
                        fg = FG
                    elif 40 <= c <= 47:
                        bg = BASE[c - 40]
                    elif 100 <= c <= 107:
                        bg = BASE[c - 100 + 8]
                    elif c == 49:
                        bg = BG
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if c == 38:
                            fg = palette(codes[i + 2])
                        else:
                            bg = palette(codes[i + 2])
                        i += 2
                    i += 1
                continue
            for ch in part:
                if x < columns:
                    f, b = (bg, fg) if reverse else (fg, bg)
                    cells[y][x] = (ch, f, b, bold)
                x += 1
    return cells


def main():
    capture, out = sys.argv[1], sys.argv[2]
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 34
    with open(capture, encoding="utf-8", errors="replace") as f:
        cells = parse(f.read(), columns, rows)
    font, bold = ImageFont.truetype(FONT, 13), ImageFont.truetype(BOLD, 13)
    w, h = 8, 16
    image = Image.new("RGB", (columns * w + 8, rows * h + 8), BG)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(cells):
        for x, (ch, f, b, is_bold) in enumerate(row):
            left, top = 4 + x * w, 4 + y * h
            if b != BG:
                draw.rectangle([left, top, left + w - 1, top + h - 1], fill=b)
            if ch != " ":
                draw.text((left, top), ch, fill=f, font=bold if is_bold else font)
    image.quantize(colors=32).save(out, optimize=True)


if __name__ == "__main__":
    main()
