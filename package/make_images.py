#!/usr/bin/env python3
"""Draws the package's pictures in 16 colours (4 bits per pixel): the palette bitmaps TDREVIK, a
window whose client area shows a lit, shaded cube, and TGLICDLIST, a list box of driver chips with
their names, the first one selected, both 24 x 24; and the package icon, 32 x 32, the TDREVIK
picture on a transparent margin. Writes tdrevik.bmp, tglicdlist.bmp and drevik.ico beside this
script (package/drevik.rc includes them); run it again after changing a drawing.
With --check it writes nothing and exits 1 when a file differs from what it would write."""
import os
import struct
import sys

SIZE = 24

# The 16 colours of the Windows system palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


def canvas(colour):
    return [[colour] * SIZE for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    """Fills columns x0..x1 and rows y0..y1, both inclusive."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def inside(poly, px, py):
    """Whether the point lies inside the convex polygon (vertices in either turning order)."""
    sign = 0
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
        if cross != 0:
            if sign == 0:
                sign = 1 if cross > 0 else -1
            elif (cross > 0) != (sign > 0):
                return False
    return True


def polygon(img, poly, colour):
    """Fills the pixels whose centres lie inside the polygon."""
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(poly, x + 0.5, y + 0.5):
                img[y][x] = colour


def line(img, a, b, colour):
    """Sets the pixels along the segment from a to b (pixel coordinates)."""
    (x0, y0), (x1, y1) = a, b
    steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(steps + 1):
        t = i / steps
        img[int(round(y0 + (y1 - y0) * t))][int(round(x0 + (x1 - x0) * t))] = colour


def drevik():
    img = canvas(SILVER)
    # A window: black frame, navy caption with two white buttons, black client area.
    rect(img, 0, 1, 23, 22, BLACK)
    rect(img, 1, 2, 22, 4, NAVY)
    rect(img, 18, 3, 18, 3, WHITE)
    rect(img, 20, 3, 20, 3, WHITE)
    # The cube in the client area: light on top, the left face lit, the right face in shade.
    top, upleft, upright = (12, 6.5), (5, 10), (19, 10)
    centre, lowleft, lowright, bottom = (12, 13.5), (5, 18), (19, 18), (12, 21.5)
    polygon(img, [top, upright, centre, upleft], AQUA)
    polygon(img, [upleft, centre, bottom, lowleft], BLUE)
    polygon(img, [centre, upright, lowright, bottom], NAVY)
    # The three edges that face the viewer.
    line(img, (5, 10), (11, 13), WHITE)
    line(img, (12, 13), (18, 10), WHITE)
    line(img, (12, 13), (12, 21), WHITE)
    # The light that shines on it, in the upper left corner.
    rect(img, 2, 6, 3, 7, YELLOW)
    line(img, (5, 6), (6, 6), YELLOW)
    line(img, (2, 9), (2, 10), YELLOW)
    rect(img, 5, 8, 5, 8, YELLOW)
    return img


def glicdlist():
    img = canvas(SILVER)
    # A list box: grey and black sunken frame, white inside, a scroll bar on the right.
    rect(img, 1, 1, 22, 22, GRAY)
    rect(img, 2, 2, 22, 22, BLACK)
    rect(img, 2, 2, 21, 21, WHITE)
    rect(img, 18, 2, 21, 21, SILVER)
    rect(img, 18, 3, 21, 8, GRAY)
    text_ends = [15, 13, 14]
    for row, end in enumerate(text_ends):
        y = 3 + row * 6
        selected = row == 0
        if selected:
            rect(img, 2, y - 1, 17, y + 4, NAVY)
        # A driver chip: black body, gold pins on both sides.
        rect(img, 4, y, 6, y + 3, BLACK)
        for py in (y, y + 2):
            rect(img, 3, py, 3, py, YELLOW)
            rect(img, 7, py, 7, py, YELLOW)
        # Its name and version.
        rect(img, 9, y + 1, end, y + 1, WHITE if selected else BLACK)
        rect(img, 9, y + 3, end - 3, y + 3, SILVER if selected else GRAY)
    return img


def pack_pixels(img):
    """Bottom-up rows, two pixels a byte (high nibble first), each row padded to 4 bytes."""
    out = bytearray()
    for row in reversed(img):
        line = bytearray((row[x] << 4) | row[x + 1] for x in range(0, len(row), 2))
        out += line + bytes(-len(line) % 4)
    return bytes(out)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def info_header(width, height, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_bytes, 0, 0, 16, 0)


def bmp_file(img):
    pixels = pack_pixels(img)
    info = info_header(SIZE, SIZE, len(pixels))
    offset = 14 + len(info) + 16 * 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette_bytes() + pixels


ICON_SIZE = 32


def ico_file(img):
    """One 32 x 32 image: the picture centred, the margin transparent through the AND mask."""
    margin = (ICON_SIZE - SIZE) // 2
    big = [[BLACK] * ICON_SIZE for _ in range(ICON_SIZE)]
    opaque = [[False] * ICON_SIZE for _ in range(ICON_SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            big[y + margin][x + margin] = img[y][x]
            opaque[y + margin][x + margin] = True
    pixels = pack_pixels(big)
    mask = bytearray()
    for row in reversed(opaque):  # 1 bit a pixel, set where the screen shows through
        bits = 0
        for x, o in enumerate(row):
            bits |= (0 if o else 1) << (ICON_SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    # An icon image's header counts the colour rows and the mask rows together.
    image = info_header(ICON_SIZE, 2 * ICON_SIZE, 0) + palette_bytes() + pixels + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", ICON_SIZE, ICON_SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def files():
    return {
        "tdrevik.bmp": bmp_file(drevik()),
        "tglicdlist.bmp": bmp_file(glicdlist()),
        "drevik.ico": ico_file(drevik()),
    }


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    check = "--check" in argv[1:]
    stale = []
    for name, data in files().items():
        path = os.path.join(here, name)
        if check:
            try:
                with open(path, "rb") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != data:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    for name in stale:
        print(f"{name} is not what {os.path.basename(__file__)} draws; run it to write it again")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
