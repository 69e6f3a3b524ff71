#!/usr/bin/env python3
"""Draws the shot and the ship, shaded, into assets/shot.xpm and assets/ship.xpm.

    tools/pictures.py

Plain Python 3. The light falls from above and a little from the left: tops and left faces
are lit, undersides and right faces lie in shadow. The pictures are committed; run this again
after changing a drawing here, and look at them before committing.
"""
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'assets')

WHITE = (255, 255, 255)


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def write_xpm(name, comment, width, height, entries, rows):
    """entries: (key, colour) in palette order; rows: strings of keys."""
    assert len(rows) == height and all(len(r) == width for r in rows)
    lines = ['/* XPM */', 'static const char *const %s_xpm[] = {' % name, '/* %s */' % comment,
             '"%d %d %d 1",' % (width, height, len(entries))]
    lines += ['"%s c #%02X%02X%02X",' % ((key,) + colour) for key, colour in entries]
    lines += ['"%s",' % r for r in rows]
    lines[-1] = lines[-1][:-1]
    lines.append('};')
    with open(os.path.join(ASSETS, name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


# The shot -------------------------------------------------------------------------------------

# The blues, darkest to lightest: a ramp through ever lighter, less deep blues.
SHOT_STOPS = [(0, 25, 63), (8, 48, 112), (22, 74, 160), (46, 104, 198), (86, 140, 222),
              (136, 176, 236), (185, 204, 240)]
SHOT_STEPS = 31


def shot_ramp():
    ramp = []
    for i in range(SHOT_STEPS):
        at = i * (len(SHOT_STOPS) - 1) / (SHOT_STEPS - 1)
        k = min(int(at), len(SHOT_STOPS) - 2)
        ramp.append(blend(SHOT_STOPS[k], SHOT_STOPS[k + 1], at - k))
    return ramp


# Each pixel as one of the 22 blues the missile is drawn in, 0 the darkest, 21 the lightest;
# None is white. The body is a cylinder: its middle column the light stripe, its left flank half
# lit, its right flank in shadow with a thin rim of reflected light at its edge. The blunt tip
# and the shoulders where the body widens face the light; the body darkens a little towards the
# tail, the band of row 13 lies in the shadow of the body, and the fins below it catch the light
# again.
SHOT_SHADES = 22
_ = None
SHOT = [
    [_, _, _, 12, 19, 10, _, _, _],
    [_, _, _, 13, 20, 11, _, _, _],
    [_, _, 8, 13, 21, 11, 6, _, _],
    [_, _, 8, 12, 21, 11, 5, _, _],
    [_, _, 7, 12, 20, 10, 5, _, _],
    [5, 9, 11, 16, 21, 13, 7, 6, 3],
    [4, 7, 9, 15, 21, 12, 6, 5, 2],
    [4, 7, 9, 14, 20, 12, 6, 5, 2],
    [3, 6, 9, 14, 20, 12, 5, 4, 2],
    [3, 6, 9, 14, 20, 11, 5, 4, 2],
    [3, 6, 8, 13, 19, 11, 5, 4, 1],
    [3, 6, 8, 13, 19, 11, 5, 4, 1],
    [2, 5, 8, 13, 18, 10, 4, 3, 1],
    [_, 0, 1, 2, 3, 2, 1, 0, _],
    [2, 5, 7, 12, 18, 10, 4, 3, 1],
    [0, 2, 4, 9, 17, 7, 3, 2, 0],
]


def draw_shot():
    # The shades take every step of the ramp but nine, which the palette keeps unused.
    ramp = shot_ramp()
    keys = '0123456789abcdefghijklmnopqrstu'
    assert len(keys) == SHOT_STEPS
    entries = [(keys[i], ramp[i]) for i in range(SHOT_STEPS)] + [('.', WHITE)]
    step = [round(v * (SHOT_STEPS - 1) / (SHOT_SHADES - 1)) for v in range(SHOT_SHADES)]
    rows = [''.join('.' if v is None else keys[step[v]] for v in row) for row in SHOT]
    used = {v for row in SHOT for v in row if v is not None}
    assert used == set(range(SHOT_SHADES)), sorted(set(range(SHOT_SHADES)) - used)
    write_xpm('shot', 'blue missile, nose up', 9, 16, entries, rows)


# The ship ---------------------------------------------------------------------------------

SHIP_WIDTH = 147
SHIP_HEIGHT = 32
# The two red-browns of the waterline, its upper and its lower row.
WATERLINE = [(189, 99, 99), (189, 107, 107)]
WATERLINE_ROWS = (27, 28)
# The greys the ship is drawn in, white left out; the palette holds ten more it does not use.
SHIP_GREYS = 51
SHIP_SPARE_GREYS = 10


class Canvas:
    """Lightness from 0 (black) to 1 (white) for each pixel; None is the white ground."""

    def __init__(self):
        self.px = [[None] * SHIP_WIDTH for _ in range(SHIP_HEIGHT)]

    def put(self, x, y, t):
        if 0 <= x < SHIP_WIDTH and 0 <= y < SHIP_HEIGHT:
            self.px[y][x] = max(0.12, min(0.97, t))

    def block(self, x0, y0, x1, y1, base, fall=0.08, top=0.12, left=0.05, right=-0.12,
              bottom=-0.08):
        """A box seen from the side, x1 and y1 included: lit roof edge and left edge, shaded
        right edge and foot, and a face that darkens downwards by `fall`."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                t = base - fall * (y - y0) / max(1, y1 - y0)
                if y == y0:
                    t += top
                elif y == y1:
                    t += bottom
                if x == x0:
                    t += left
                elif x == x1:
                    t += right
                self.put(x, y, t)

    def drum(self, x0, y0, x1, y1, base, depth=0.22, fall=0.05):
        """A cylinder standing upright: lit on its left, round into shadow on its right."""
        w = max(1, x1 - x0)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                u = (x - x0) / w
                # Brightest a third of the way across, darkest at the right edge.
                t = base + depth * (0.35 - abs(u - 0.3) * 1.6) - fall * (y - y0) / max(1, y1 - y0)
                self.put(x, y, t)

    def hline(self, x0, x1, y, t0, t1=None):
        t1 = t0 if t1 is None else t1
        for x in range(x0, x1 + 1):
            self.put(x, y, t0 + (t1 - t0) * (x - x0) / max(1, x1 - x0))

    def vline(self, x, y0, y1, t0, t1=None):
        t1 = t0 if t1 is None else t1
        for y in range(y0, y1 + 1):
            self.put(x, y, t0 + (t1 - t0) * (y - y0) / max(1, y1 - y0))


# The hull's sheer: the deck's top row at each stretch of columns, high at the bow, stepping
# down at the forecastle's break to the long main deck.
SHEER = [(2, 16), (5, 17), (14, 18), (26, 19), (44, 20), (147, 20)]
# The hull's ends, row by row down to the keel: the raked stem and the stern, which begins
# at the main deck.
STEM = {16: 2, 17: 2, 18: 3, 19: 3, 20: 4, 21: 4, 22: 5, 23: 6, 24: 6, 25: 7, 26: 7}
STERN = {20: 145, 21: 145, 22: 145, 23: 144, 24: 143, 25: 142, 26: 141}
KEEL_ROW = 26


def deck_row(x):
    row = SHEER[0][1]
    for start, r in SHEER:
        if x >= start:
            row = r
    return row


def draw_hull(c):
    for x in range(SHIP_WIDTH):
        top = deck_row(x)
        for y in range(top, KEEL_ROW + 1):
            if x < STEM.get(y, 0) or x > STERN.get(y, SHIP_WIDTH):
                continue
            # The side curves in under the water: lit high up, darker towards the keel; the
            # flared bow catches more light than the stern, which lies in shadow.
            depth = (y - top) / (KEEL_ROW - top)
            t = 0.68 - 0.28 * depth ** 1.5 + 0.06 * (1 - x / SHIP_WIDTH)
            if y == top:
                t = 0.86 - 0.04 * x / SHIP_WIDTH  # the deck's edge in the light
            elif y == top + 1:
                t = 0.74 - 0.03 * x / SHIP_WIDTH  # the gunwale under it
            if x == STEM.get(y) or x == STERN.get(y):
                t -= 0.2  # the hull's outline at the stem and the stern
            if y == KEEL_ROW:
                t -= 0.12
            c.put(x, y, t)
    # The knuckle under the forecastle, a shadowed line along its break.
    for x in range(5, 44):
        if deck_row(x) < 20:
            c.put(x, 21, 0.5 + 0.04 * (x - 5) / 39)
    # Portholes along the side, each with a lit lower rim.
    for x in range(14, 140, 6):
        c.put(x, 22, 0.28)
        c.put(x, 23, c.px[23][x] + 0.06)
    # The waterline is laid on last, by draw_ship.


def draw_barrel(c, x0, x1, y, muzzle_left):
    """A gun's barrel, two pixels thick at the breech, one at the muzzle end."""
    length = x1 - x0
    for x in range(x0, x1 + 1):
        u = (x - x0) / max(1, length)
        from_breech = (1 - u) if muzzle_left else u
        c.put(x, y, 0.42 - 0.1 * from_breech)
        if from_breech < 0.55:
            c.put(x, y + 1, 0.24)


def draw_turret(c, x0, y0, x1, y1, muzzle_left, barbette=0):
    """A gun mount: a rounded house with its face slanted towards the muzzle, on a drum."""
    if barbette:
        c.drum(x0 + 1, y1 + 1, x1 - 1, y1 + barbette, 0.5, depth=0.25)
    for y in range(y0, y1 + 1):
        slope = y1 - y  # the face slants back towards the roof
        lo = x0 + (slope // 2 if muzzle_left else 0)
        hi = x1 - (0 if muzzle_left else slope // 2)
        for x in range(lo, hi + 1):
            t = 0.68 - 0.12 * (y - y0) / max(1, y1 - y0) - 0.08 * (x - x0) / max(1, x1 - x0)
            if y == y0:
                t += 0.14
            if x == (lo if muzzle_left else hi):
                t += 0.07 if muzzle_left else -0.12
            elif x == (hi if muzzle_left else lo):
                t += -0.14 if muzzle_left else 0.04
            if y == y1:
                t -= 0.1
            c.put(x, y, t)


def draw_mast(c, x, top, foot, yards):
    """A pole mast, two pixels thick below its top and lit on its left; yards across it."""
    for y in range(top, foot + 1):
        u = (y - top) / max(1, foot - top)
        c.put(x, y, 0.34 + 0.06 * (1 - u))
        if u > 0.35:
            c.put(x + 1, y, 0.2)
    for y, half in yards:
        for dx in range(-half, half + 2):
            if dx in (0, 1):
                continue
            c.put(x + dx, y, 0.46 - 0.16 * abs(dx) / (half + 1))


def draw_funnel(c):
    """The raked funnel: its left edge steps back to the right as it rises, under a cap."""
    top, foot, right = 5, 19, 77
    for y in range(top, foot + 1):
        left = 64 + (16 - min(y, 16)) // 2
        for x in range(left, right + 1):
            u = (x - left) / (right - left)
            t = 0.58 + 0.2 * (0.35 - abs(u - 0.25) * 1.4) - 0.05 * (y - top) / (foot - top)
            if y <= top + 1:
                t = 0.14 + 0.1 * (1 - u) if y == top else 0.26 + 0.08 * (1 - u)
            elif y == top + 3:
                t -= 0.1  # the band under the cap
            c.put(x, y, t)


def draw_bridge(c):
    # The deckhouse under the bridge and the funnel, with its row of windows.
    c.block(43, 16, 103, 20, 0.66, fall=0.07, top=0.14)
    for x in range(45, 103, 3):
        c.put(x, 17, 0.38)
    # The bridge's tiers: the wide lower tier, the wheelhouse, the director on top.
    c.block(43, 12, 63, 15, 0.62, fall=0.06, top=0.16)
    for x in range(46, 62, 3):
        c.put(x, 13, 0.4)
    c.block(46, 9, 59, 11, 0.64, fall=0.05, top=0.2)
    for x in range(48, 59, 2):
        c.put(x, 10, 0.3)  # the wheelhouse windows
    c.block(50, 6, 55, 8, 0.6, fall=0.06, top=0.1)
    c.hline(49, 56, 5, 0.36, 0.3)  # the director's roof, overhanging
    c.hline(47, 58, 9, 0.9, 0.8)  # the bridge wing's rail in the light


def draw_after_house(c):
    # The after deckhouse under the mainmast, and a small mount on its fore end.
    c.block(91, 13, 100, 15, 0.62, fall=0.06, top=0.18)
    c.block(82, 15, 89, 15, 0.6, top=0.0)
    c.hline(83, 88, 14, 0.72, 0.64)
    c.put(81, 14, 0.4)
    c.hline(80, 82, 15, 0.44)


def draw_ship():
    c = Canvas()
    draw_mast(c, 52, 0, 5, [(3, 5)])
    draw_mast(c, 97, 4, 13, [(8, 3)])
    draw_hull(c)
    draw_funnel(c)
    draw_bridge(c)
    draw_after_house(c)
    # The gun mounts: two forward, the second raised over the first, two aft the same way.
    draw_turret(c, 19, 14, 27, 17, True, barbette=1)
    draw_barrel(c, 9, 18, 15, True)
    draw_turret(c, 32, 10, 41, 13, True, barbette=6)
    draw_barrel(c, 21, 31, 11, True)
    draw_turret(c, 105, 11, 114, 14, False, barbette=5)
    draw_barrel(c, 115, 124, 12, False)
    draw_turret(c, 120, 16, 129, 18, False, barbette=1)
    draw_barrel(c, 130, 138, 17, False)
    # The jack staff at the bow and the ensign staff at the stern.
    c.vline(3, 12, 15, 0.3, 0.42)
    c.vline(143, 15, 18, 0.3, 0.42)
    outline(c)
    return c


def outline(c):
    """Edges the figure against the white ground: darker along its sides and its foot, a
    little along its lit top, so that it stands out at its own size."""
    ground = lambda x, y: not (0 <= x < SHIP_WIDTH and 0 <= y < SHIP_HEIGHT) or c.px[y][x] is None
    darker = {}
    for y in range(SHIP_HEIGHT):
        for x in range(SHIP_WIDTH):
            t = c.px[y][x]
            if t is None:
                continue
            if ground(x - 1, y) or ground(x + 1, y) or ground(x, y + 1):
                darker[(x, y)] = min(t, 0.46) - 0.1
            elif ground(x, y - 1):
                darker[(x, y)] = t - 0.06
    for (x, y), t in darker.items():
        c.put(x, y, t)


def quantise(values, count):
    """The `count` greys that stand for the given lightnesses: neighbouring levels merge,
    the closest pair first, into their weighted middle."""
    levels = sorted((v, n) for v, n in values.items())
    while len(levels) > count:
        i = min(range(len(levels) - 1), key=lambda k: levels[k + 1][0] - levels[k][0])
        (a, na), (b, nb) = levels[i], levels[i + 1]
        levels[i:i + 2] = [((a * na + b * nb) / (na + nb), na + nb)]
    return [v for v, _ in levels]


def draw_ship_xpm():
    c = draw_ship()
    counts = {}
    for row in c.px:
        for t in row:
            if t is not None:
                counts[t] = counts.get(t, 0) + 1
    levels = quantise(counts, SHIP_GREYS)
    assert len(levels) == SHIP_GREYS
    greys = [round(255 * t) for t in levels]
    assert len(set(greys)) == SHIP_GREYS and max(greys) < 255
    # The unused greys halve the widest gaps between the used ones.
    spare = []
    gaps = sorted(range(len(greys) - 1), key=lambda i: greys[i] - greys[i + 1])
    for i in gaps[:SHIP_SPARE_GREYS]:
        spare.append((greys[i] + greys[i + 1]) // 2)
    keys = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxy'
    palette = sorted(greys + spare)
    assert len(set(palette)) == len(palette) == len(keys)
    key_of_grey = {g: keys[i] for i, g in enumerate(palette)}
    entries = [(key_of_grey[g], (g, g, g)) for g in palette]
    entries += [('.', WHITE), ('+', WATERLINE[0]), ('=', WATERLINE[1])]

    def key(t):
        g = greys[min(range(SHIP_GREYS), key=lambda i: abs(levels[i] - t))]
        return key_of_grey[g]

    rows = []
    for y, row in enumerate(c.px):
        line = ''.join('.' if t is None else key(t) for t in row)
        if y in WATERLINE_ROWS:
            # Under the hull's foot, from column 8 to 140, the lower row a column further on.
            k = WATERLINE_ROWS.index(y)
            line = '.' * (8 + k) + '+='[k] * 133 + '.' * (SHIP_WIDTH - 141 - k)
        rows.append(line)
    write_xpm('ship', 'grey warship in side view, bow to the left', SHIP_WIDTH, SHIP_HEIGHT,
              entries, rows)


if __name__ == '__main__':
    draw_shot()
    draw_ship_xpm()
