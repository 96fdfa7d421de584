#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files.

XQVICON: an archive box with a strap. DELICON: the same box with a red cross,
the uninstaller's own icon. Each has one 32x32 image of 16 colours: the
system shrinks it where it shows a small icon (title bars, the shell's small
views), and the drawing is of blocks that shrink to what a 16x16 drawing of
it would show.
"""
import struct
import sys


def box(size, cross):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    s = size / 32.0
    def fill(x0, y0, x1, y1, c):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = c
    fill(4, 9, 28, 29, (40, 40, 40, 255))          # outline
    fill(5, 10, 27, 28, (70, 130, 200, 255))       # body
    fill(3, 5, 29, 10, (40, 40, 40, 255))          # lid outline
    fill(4, 6, 28, 9, (110, 170, 230, 255))        # lid
    fill(14, 5, 18, 29, (230, 190, 60, 255))       # strap
    if cross:
        for i in range(int(14 * s), int(31 * s)):
            for w in range(-int(2 * s) - 1, int(2 * s) + 1):
                for (x, y) in ((i + w, i), (int(45 * s) - i + w, i)):
                    if 0 <= x < size and 0 <= y < size:
                        px[y][x] = (210, 30, 30, 255)
    return px


def image(px):
    """A 16-colour image: small, and every Windows shows it."""
    size = len(px)
    palette = [(0, 0, 0)]
    for row in px:
        for (r, g, b, a) in row:
            if a and (r, g, b) not in palette:
                palette.append((r, g, b))
    assert len(palette) <= 16
    palette += [(0, 0, 0)] * (16 - len(palette))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b''.join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    row_bytes = ((size * 4 + 31) // 32) * 4
    mask_bytes = ((size + 31) // 32) * 4
    xor = b''
    mask = b''
    for row in reversed(px):
        idx = [palette.index((r, g, b)) if a else 0 for (r, g, b, a) in row]
        line = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, size, 2))
        xor += line + bytes(row_bytes - len(line))
        bits = 0
        m = bytearray(mask_bytes)
        for x, (r, g, b, a) in enumerate(row):
            if not a:
                m[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(m)
    return header + colours + xor + mask


def ico(cross):
    images = [image(box(n, cross)) for n in (32,)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip((32,), images):
        out += struct.pack('<BBBBHHII', n, n, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    folder = sys.argv[1]
    with open(folder + '/xqvicon.ico', 'wb') as f:
        f.write(ico(False))
    with open(folder + '/delicon.ico', 'wb') as f:
        f.write(ico(True))
