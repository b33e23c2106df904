#!/usr/bin/env python3
"""Writes the program's small pictures: the tool-bar strip (Toolbar.bmp, 17 images of
16 by 16 pixels in 16 colours), the program icon (Veldrimax.ico) and the zoom and hand
cursors (CurZoom.cur, CurHand.cur). The outputs are committed; run this only after
changing a picture: python3 resources/make_images.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 standard colours; '.' is the button face (mapped to the system colour).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
CODE = {'k': 0, 'R': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, '.': 7, 'd': 8, 'r': 9,
        'G': 10, 'y': 11, 'b': 12, 'm': 13, 'a': 14, 'w': 15}

TOOLS = [
    # 0: spectrum with a yellow plus
    ["................", "..........yy....", "..........yy....", "........yyyyyy..",
     "........yyyyyy..", "..........yy....", "....k.....yy....", "....k...........",
     "...k.k..........", "...k.k......k...", "...k.k.....k.k..", "..k...k...k...k.",
     "kk.....kkk.....k", "................", "kkkkkkkkkkkkkkkk", "................"],
    # 1: spectrum lines
    ["................", "......k.........", "......k.........", ".....k.k........",
     "kkkkk...kkkkkkkk", "................", "..........b.....", ".........b.b....",
     "bbbbbbbbb...bbbb", "................", "...r............", "..r.r...........",
     "rr...rrrrrrrrrrr", "................", "kkkkkkkkkkkkkkkk", "................"],
    # 2: letter X
    ["................", "................", "..nn........nn..", "...nn......nn...",
     "....nn....nn....", ".....nn..nn.....", "......nnnn......", ".......nn.......",
     "......nnnn......", ".....nn..nn.....", "....nn....nn....", "...nn......nn...",
     "..nn........nn..", "................", "................", "................"],
    # 3: arrows down onto a baseline
    ["................", "...r.......r....", "...r.......r....", "...r.......r....",
     "...r.......r....", ".rrrrr...rrrrr..", "..rrr.....rrr...", "...r.......r....",
     "................", "..k.......k.....", ".k.k.....k.k....", "k...k...k...k...",
     ".....k.k.....k.k", "......k.......k.", "kkkkkkkkkkkkkkkk", "................"],
    # 4: two opposite arrows
    ["................", "................", "................", "....k...........",
     "...kk...........", "..kkkkkkkkkkkk..", "...kk...........", "....k...........",
     "...........k....", "...........kk...", "..kkkkkkkkkkkk..", "...........kk...",
     "...........k....", "................", "................", "................"],
    # 5: diskette
    ["................", ".kkkkkkkkkkkkk..", ".kdkwwwwwwwkdk..", ".kdkwwwwwwwkdk..",
     ".kdkwwwwwwwkdkk.", ".kdkwwwwwwwkdddk", ".kddkkkkkkkddddk", ".kdddddddddddddk",
     ".kdddkkkkkkkdddk", ".kddkwwwkkkkdddk", ".kddkwwwkkkkdddk", ".kddkwwwkkkkdddk",
     ".kddkwwwkkkkdddk", "..kkkkkkkkkkkkk.", "................", "................"],
    # 6: printer
    ["................", "....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....",
     "....kwwwwwwk....", "..kkkkkkkkkkkk..", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwGGwk.",
     ".kdddddddddddk..", ".kddddddddddddk.", ".kkkkkkkkkkkkkk.", "...kwwwwwwwwk...",
     "...kwkkkkkkwk...", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................"],
    # 7: list with an arrow
    ["................", ".kkkkkkkkk......", ".kwwwwwwwk......", ".kwkkkkkwk......",
     ".kwwwwwwwk......", ".kwkkkkkwk...r..", ".kwwwwwwwk...rr.", ".kwkkkkkwkrrrrrr",
     ".kwwwwwwwk...rr.", ".kwkkkkkwk...r..", ".kwwwwwwwk......", ".kwkkkkkwk......",
     ".kwwwwwwwk......", ".kkkkkkkkk......", "................", "................"],
    # 8: letter R
    ["................", "................", "...gggggggg.....", "...gg.....gg....",
     "...gg......gg...", "...gg......gg...", "...gg.....gg....", "...gggggggg.....",
     "...gg...gg......", "...gg....gg.....", "...gg.....gg....", "...gg......gg...",
     "...gg.......gg..", "................", "................", "................"],
    # 9: prohibition sign
    ["................", ".....rrrrrr.....", "...rrrrrrrrrr...", "..rrr......rrr..",
     "..rr......rrrr..", ".rr......rrr.rr.", ".rr.....rrr..rr.", ".rr....rrr...rr.",
     ".rr...rrr....rr.", ".rr..rrr.....rr.", ".rr.rrr......rr.", "..rrrr......rr..",
     "..rrr......rrr..", "...rrrrrrrrrr...", ".....rrrrrr.....", "................"],
    # 10: ">"
    ["................", "................", "....kk..........", "....kkk.........",
     ".....kkk........", "......kkk.......", ".......kkk......", "........kkk.....",
     ".......kkk......", "......kkk.......", ".....kkk........", "....kkk.........",
     "....kk..........", "................", "................", "................"],
    # 11: "<"
    ["................", "................", "..........kk....", ".........kkk....",
     "........kkk.....", ".......kkk......", "......kkk.......", ".....kkk........",
     "......kkk.......", ".......kkk......", "........kkk.....", ".........kkk....",
     "..........kk....", "................", "................", "................"],
    # 12: spectrum with a pencil
    ["................", "............kk..", "...........kyyk.", "..........kyyk..",
     ".........kyyk...", "....k...kyyk....", "....k..kyyk.....", "...k.kkyyk......",
     "...k.kkkk.......", "...k.kkk........", "..k..kk.........", "kk....k.....kkkk",
     "......kk..kk....", "........kk......", "kkkkkkkkkkkkkkkk", "................"],
    # 13: cross-hair
    ["................", ".......r........", ".......r........", ".......r........",
     ".......r........", ".......r........", "................", ".rrrrr...rrrrr..",
     "................", ".......r........", ".......r........", ".......r........",
     ".......r........", ".......r........", "................", "................"],
    # 14: arrow
    ["................", "..k.............", "..kk............", "..kwk...........",
     "..kwwk..........", "..kwwwk.........", "..kwwwwk........", "..kwwwwwk.......",
     "..kwwwwwwk......", "..kwwwwkkkk.....", "..kwkwwk........", "..kk.kwwk.......",
     "..k...kwwk......", "......kwwk......", ".......kk.......", "................"],
    # 15: magnifying glass
    ["................", "....kkkk........", "...kwwwwk.......", "..kwwaawwk......",
     ".kwwaawwwwk.....", ".kwwawwwwwk.....", ".kwwwwwwwwk.....", ".kwwwwwwwwk.....",
     "..kwwwwwwk......", "...kwwwwkk......", "....kkkk.kk.....", ".........kkk....",
     "..........kkk...", "...........kkk..", "............kk..", "................"],
    # 16: hand
    ["................", "......kk........", ".....kwwkkk.....", ".....kwwkwwkk...",
     "..kk.kwwkwwkwk..", ".kwwkkwwkwwkwwk.", ".kwwkkwwkwwkwwk.", "..kwwkwwwwwwwwk.",
     "..kwwwwwwwwwwwk.", "...kwwwwwwwwwwk.", "...kwwwwwwwwwk..", "....kwwwwwwwwk..",
     ".....kwwwwwwk...", ".....kwwwwwwk...", ".....kkkkkkkk...", "................"],
]


def bmp_4bit(rows):
    """A bottom-up BI_RGB bitmap of 4 bits per pixel from rows of palette codes."""
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            line[x // 2] |= (c << 4) if x % 2 == 0 else c
        pixels += line
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(pixels), 0, 0, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


def toolbar_strip():
    rows = []
    for y in range(16):
        rows.append([CODE[ch] for tool in TOOLS for ch in tool[y]])
    return bmp_4bit(rows)


def mask_rows(rows, opaque):
    """1-bit rows, bottom-up, each padded to 32 bits."""
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray(((len(row) + 31) // 32) * 4)
        for x, v in enumerate(row):
            if opaque(v):
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def icon_or_cursor(kind, art, hotspot=(0, 0)):
    """A 32 by 32 icon (kind 1, 16 colours) or cursor (kind 2, monochrome) from art
    given as 32 rows; ' ' is transparent."""
    size = 32
    rows = [list(r.ljust(size)[:size]) for r in art] + [[' '] * size] * (size - len(art))
    andmask = mask_rows(rows, lambda ch: ch == ' ')
    if kind == 1:
        codes = [[CODE.get(ch, 0) for ch in row] for row in rows]
        stride = size // 2
        xor = bytearray()
        for row in reversed(codes):
            line = bytearray(stride)
            for x, c in enumerate(row):
                line[x // 2] |= (c << 4) if x % 2 == 0 else c
            xor += line
        palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
        bpp, colours = 4, 16
    else:
        xor = mask_rows(rows, lambda ch: ch == 'w')
        palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
        bpp, colours = 1, 2
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, len(xor) + len(andmask),
                       0, 0, 0, 0)
    image = info + palette + bytes(xor) + andmask
    if kind == 1:
        entry = struct.pack('<BBBBHHII', size, size, colours, 0, 1, bpp, len(image), 22)
    else:
        entry = struct.pack('<BBBBHHII', size, size, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    return struct.pack('<HHH', 0, kind, 1) + entry + image


ICON = [
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "wkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkw",
    "wkaaaaaaaaaaaaaaaaaaaaaaaaaaaakw",
    "wkaaaaaaaaaaaaarraaaaaaaaaaaaakw",
    "wkaaaaaaaaaaaaarraaaaaaaaaaaaakw",
    "wkaaaaaaaaaaaaarraaaaaaaaaaaaakw",
    "wkaaaaaaaaaaaarrrraaaaaaaaaaaakw",
    "wkaaaaaaaaaaaarrrraaaaaaaaaaaakw",
    "wkaaaaaaaaaaaarrrraaaaaaaaaaaakw",
    "wkaaaaaaaaaaaarraarraaaaaaaaaakw",
    "wkaaaaarraaaaarraarraaaaaaaaaakw",
    "wkaaaaarraaaarraaarraaaaaaaaaakw",
    "wkaaaaarraaaarraaaarraaaaaaaaakw",
    "wkaaaarrrraaarraaaarraaaarraaakw",
    "wkaaaarrrraarraaaaarraaaarraaakw",
    "wkaaaarrarrarraaaaaarraarrrraakw",
    "wkaaarraarrrraaaaaaarraarrrraakw",
    "wkaaarraaarrraaaaaaaarrrraarrakw",
    "wkrrrraaaaaaaaaaaaaaarrrraaarrkw",
    "wkrraaaaaaaaaaaaaaaaaaaaaaaaarkw",
    "wkaaaaaaaaaaaaaaaaaaaaaaaaaaaakw",
    "wkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkw",
    "wkwwwwwwwwwwwwwwwwwwwwwwwwwwwwkw",
    "wkwkkkwwkkkwwkwwwwkkkwkwkwwkkwkw",
    "wkwkwkwwkwwwwkwwwwkwkwkkkwkwwwkw",
    "wkwkwkwwkkwwwkwwwwkwkwkwkwwkwwkw",
    "wkwwkwwwkwwwwkwwwwkwkwkwkwwwkwkw",
    "wkwwkwwwkkkwwkkkwwkkkwkwkwkkwwkw",
    "wkwwwwwwwwwwwwwwwwwwwwwwwwwwwwkw",
    "wkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkw",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
]

ZOOM = [
    "      kkkkk",
    "    kkwwwwwkk",
    "   kwwwwwwwwwk",
    "  kwwwwwwwwwwwk",
    "  kwwwwwkwwwwwk",
    " kwwwwwwkwwwwwwk",
    " kwwwwwwkwwwwwwk",
    " kwwwkkkkkkkwwwk",
    " kwwwwwwkwwwwwwk",
    " kwwwwwwkwwwwwwk",
    "  kwwwwwkwwwwwk",
    "  kwwwwwwwwwwwk",
    "   kwwwwwwwwwkkk",
    "    kkwwwwwkkkwkk",
    "      kkkkk  kwwkk",
    "              kwwkk",
    "               kwwkk",
    "                kwwkk",
    "                 kwwk",
    "                  kk",
]

HAND = [
    "       kk",
    "      kwwk",
    "      kwwk",
    "      kwwk kk",
    "      kwwkkwwk",
    "   kk kwwkkwwkkk",
    "  kwwkkwwkkwwkwwk",
    "  kwwkkwwkkwwkwwk",
    "   kwwkwwwwwwwwwk",
    "   kwwwwwwwwwwwwk",
    "    kwwwwwwwwwwwk",
    "    kwwwwwwwwwwk",
    "     kwwwwwwwwwk",
    "     kwwwwwwwwk",
    "      kwwwwwwwk",
    "      kkkkkkkkk",
]


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    for i, tool in enumerate(TOOLS):
        assert len(tool) == 16 and all(len(r) == 16 for r in tool), i
    write('Toolbar.bmp', toolbar_strip())
    write('Veldrimax.ico', icon_or_cursor(1, ICON))
    write('CurZoom.cur', icon_or_cursor(2, ZOOM, hotspot=(8, 7)))
    write('CurHand.cur', icon_or_cursor(2, HAND, hotspot=(8, 8)))
