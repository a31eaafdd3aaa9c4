#!/usr/bin/env python3
"""Draws Korvane's program icon (a folder with a globe in front of it) as Korvane.ico: 48x48,
32x32 and 16x16 images in 32-bit colour with an alpha channel, plus the mask older systems
read. Run it again after changing the drawing."""
import math
import struct

SAMPLES = 4  # per pixel and axis, for smooth edges

FOLDER_BACK = (214, 160, 40)
FOLDER_FRONT = (250, 204, 72)
FOLDER_EDGE = (150, 100, 20)
GLOBE = (40, 110, 210)
GLOBE_LIGHT = (110, 175, 245)
GLOBE_EDGE = (20, 60, 140)


def colour_at(x, y):
    """The colour at a point of the 32-unit design square, or None where it is transparent."""
    gx, gy, gr = 21.0, 20.5, 9.5
    d = math.hypot(x - gx, y - gy)
    if d <= gr:
        if d > gr - 1.2:
            return GLOBE_EDGE
        # the equator, two parallels, the central meridian and one more on each side
        line = 0.45
        if abs(y - gy) < line or abs(abs(y - gy) - gr * 0.55) < line or abs(x - gx) < line:
            return GLOBE_EDGE
        if abs(math.hypot((x - gx) * 2.2, y - gy) - gr) < line * 1.4:
            return GLOBE_EDGE
        return GLOBE_LIGHT if math.hypot(x - 17.5, y - 16.5) < 3.0 else GLOBE
    # folder: a tab and a body
    if 2 <= x <= 12 and 5 <= y <= 9:
        return FOLDER_EDGE if y < 6 or x < 3 or x > 11 else FOLDER_BACK
    if 2 <= x <= 27 and 8 <= y <= 26:
        if y > 25 or x < 3 or x > 26 or y < 9:
            return FOLDER_EDGE
        return FOLDER_FRONT if y > 12 else FOLDER_BACK
    return None


def pixels(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * 32.0 / size
                    y = (py + (sy + 0.5) / SAMPLES) * 32.0 / size
                    c = colour_at(x, y)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SAMPLES * SAMPLES
            row.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def image(size):
    px = pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    and_row = (size + 31) // 32 * 4
    xor, mask = b'', b''
    for y in reversed(range(size)):
        bits = bytearray(and_row)
        for x in range(size):
            r, g, b, a = px[y][x]
            xor += struct.pack('BBBB', b, g, r, a)
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + xor + mask


images = [(size, image(size)) for size in (48, 32, 16)]
out = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in images:
    out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b''.join(data for _, data in images)
open(__file__.replace('make_icon.py', 'Korvane.ico'), 'wb').write(out)
