#!/usr/bin/env python3
"""Regenerates display/font_data.cpp, the glyphs of the eight built-in display fonts.

Source: the X11 "misc-fixed" bitmap fonts (Debian package xfonts-base,
/usr/share/fonts/X11/misc/*.pcf.gz), whose licence reads "Public domain font.
Share and enjoy." The PCF files are turned into BDF with pcf2bdf (Debian package
pcf2bdf). Only the public-domain misc-fixed faces are used.

Each built-in font has a fixed cell size, first character and glyph count; a
misc-fixed face is placed in that cell (optionally enlarged by whole-pixel
replication), cropped or padded with paper. Character codes 127..159 have no
glyph in these faces and stay blank. The output is the hex data layout the
display code reads at start-up: width, height, first, count, then the glyph
bits packed most significant bit first, in pieces of at most 200 hex digits,
an empty piece after each font.

Usage: scripts/make-fonts.py [output.cpp]   (default display/font_data.cpp)
"""
import gzip
import os
import subprocess
import sys
import tempfile

MISC = "/usr/share/fonts/X11/misc"

# font: (cell w, cell h, first, count, source face, scale, dx, dy)
# dx, dy: where the top-left of the (scaled) source cell lands in the target cell;
# None means "centre the ink of the used glyphs".
FONTS = [
    (8, 12, 32, 224, "8x13", 1, 0, -1),
    (12, 20, 32, 95, "10x20", 1, 1, 0),
    (16, 24, 32, 95, "8x13", 2, 0, -2),
    (10, 16, 32, 224, "9x15", 1, 0, 1),
    (24, 32, 32, 95, "9x15", 2, 3, 1),
    (32, 50, 48, 11, "10x20", 3, None, None),
    (6, 8, 32, 96, "5x8", 1, 0, 0),
    (4, 6, 32, 96, "4x6", 1, 0, 0),
]


def read_bdf(face):
    """Returns (cell w, cell h, {code: rows of 0/1 lists}) of a misc-fixed face."""
    with tempfile.TemporaryDirectory() as tmp:
        pcf = os.path.join(tmp, face + ".pcf")
        bdf = os.path.join(tmp, face + ".bdf")
        with gzip.open(os.path.join(MISC, face + ".pcf.gz")) as src, open(pcf, "wb") as dst:
            dst.write(src.read())
        subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
        with open(bdf, encoding="latin-1") as f:
            lines = f.read().splitlines()
    copyright_ok = any(l.startswith("COPYRIGHT") and "Public domain" in l for l in lines)
    if not copyright_ok:
        sys.exit(face + ": not marked public domain")
    ascent = descent = 0
    cw = ch = 0
    glyphs = {}
    i = 0
    while i < len(lines):
        parts = lines[i].split()
        if not parts:
            i += 1
            continue
        key = parts[0]
        if key == "FONTBOUNDINGBOX":
            cw = int(parts[1])
        elif key == "FONT_ASCENT":
            ascent = int(parts[1])
        elif key == "FONT_DESCENT":
            descent = int(parts[1])
        elif key == "STARTCHAR":
            code = None
            bbx = None
            i += 1
            while not lines[i].startswith("BITMAP"):
                p = lines[i].split()
                if p[0] == "ENCODING":
                    code = int(p[1])
                elif p[0] == "BBX":
                    bbx = [int(v) for v in p[1:5]]
                i += 1
            i += 1
            rows = []
            while not lines[i].startswith("ENDCHAR"):
                rows.append(lines[i].strip())
                i += 1
            ch = ascent + descent
            if code is not None and 0 <= code <= 255:
                bw, bh, bx, by = bbx
                cell = [[0] * cw for _ in range(ch)]
                for r, hexrow in enumerate(rows):
                    bits = int(hexrow, 16)
                    nbits = len(hexrow) * 4
                    for c in range(bw):
                        if bits >> (nbits - 1 - c) & 1:
                            y = ascent - (by + bh) + r
                            x = bx + c
                            if 0 <= y < ch and 0 <= x < cw:
                                cell[y][x] = 1
                glyphs[code] = cell
        i += 1
    return cw, ascent + descent, glyphs


def scaled(cell, k):
    out = []
    for row in cell:
        wide = [v for v in row for _ in range(k)]
        for _ in range(k):
            out.append(list(wide))
    return out


def build(spec):
    w, h, first, count, face, k, dx, dy = spec
    sw, sh, glyphs = read_bdf(face)
    codes = range(first, first + count)
    cells = {c: scaled(glyphs[c], k) for c in codes if c in glyphs and not 127 <= c <= 159}
    if dx is None:
        # Centre the ink box of all the glyphs used.
        xs = [x for g in cells.values() for row in g for x, v in enumerate(row) if v]
        ys = [y for g in cells.values() for y, row in enumerate(g) if any(row)]
        dx = (w - (max(xs) - min(xs) + 1)) // 2 - min(xs)
        dy = (h - (max(ys) - min(ys) + 1)) // 2 - min(ys)
    bits = []
    lost = 0
    for c in codes:
        g = cells.get(c)
        target = [[0] * w for _ in range(h)]
        if g:
            for y, row in enumerate(g):
                for x, v in enumerate(row):
                    if not v:
                        continue
                    tx, ty = x + dx, y + dy
                    if 0 <= tx < w and 0 <= ty < h:
                        target[ty][tx] = 1
                    else:
                        lost += 1
        for row in target:
            bits.extend(row)
    assert len(bits) % 8 == 0
    data = bytes([w, h, first, count]) + bytes(
        int("".join(str(b) for b in bits[i:i + 8]), 2) for i in range(0, len(bits), 8))
    return data.hex().upper(), lost


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "display", "font_data.cpp")
    pieces = []
    for n, spec in enumerate(FONTS, 1):
        hexs, lost = build(spec)
        if lost:
            print(f"font {n}: {lost} ink pixels cropped", file=sys.stderr)
        pieces.extend(hexs[i:i + 200] for i in range(0, len(hexs), 200))
        pieces.append("")
    with open(out, "w", newline="\n") as f:
        f.write("// Generated by scripts/make-fonts.py from the public-domain X11 misc-fixed\n")
        f.write("// fonts (xfonts-base); do not edit by hand.\n")
        f.write('#include "display/font_data.h"\n\nnamespace tav {\n\n')
        f.write("const char* const BuiltinFontData[] = {\n")
        for p in pieces:
            f.write(f'    "{p}",\n')
        f.write("};\n\n")
        f.write("const int BuiltinFontDataPieces = static_cast<int>(sizeof(BuiltinFontData) / "
                "sizeof(BuiltinFontData[0]));\n\n} // namespace tav\n")


if __name__ == "__main__":
    main()
