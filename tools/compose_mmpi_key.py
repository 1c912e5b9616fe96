#!/usr/bin/env python3
"""Composes the MMPI key table of src/scoring/MmpiKey.cpp and prints its item arrays.

Most of the thirty research scales the program scores have no public item list on the 566-item
group-form numbering. This script fixes the lists that are known (published keys, or lists the
program itself prescribes), draws the rest from a seeded generator and then adjusts them until the
key as a whole has the program's properties: the per-direction counts, items 1 to 565, no item twice
within a scale, 63 of the 566 items keyed nowhere, and 254 items keyed 1 on one scale and 2 on another.
The output is deterministic; rerun it only to reproduce or audit the committed table.
Composed scales are guesses that agree with the counts, not clinical keys.

Usage: python3 tools/compose_mmpi_key.py   (prints the item arrays of MmpiKey.cpp)
"""

ITEMS = 566          # statements of the questionnaire; 566 is keyed nowhere
KEYABLE = 565
UNKEYED = 63         # items 1..566 keyed on no scale
BOTH_WAYS = 254      # items keyed 1 on some scale and 2 on another
SEED = 0x4D4D5049    # "MMPI"

# Published keys on the 566-item numbering (T = answer 1, F = answer 2).
PUB = {
    'F': ([14, 27, 31, 34, 35, 40, 42, 48, 49, 50, 53, 56, 66, 85, 121, 123, 139, 146, 151, 156, 168, 184, 197,
           200, 202, 205, 206, 209, 210, 211, 215, 218, 227, 245, 246, 247, 252, 256, 269, 275, 286, 288, 291, 293],
          [17, 20, 54, 65, 75, 83, 112, 113, 115, 164, 169, 177, 185, 196, 199, 220, 257, 258, 272, 276]),
    'Dy': ([19, 21, 24, 41, 63, 67, 70, 82, 86, 98, 100, 138, 141, 158, 165, 180, 189, 201, 212, 236, 239, 259, 267,
            304, 305, 321, 337, 338, 343, 357, 361, 362, 375, 382, 383, 390, 394, 397, 398, 408, 443, 487, 488, 489,
            509, 531, 549, 554, 564],
           [9, 79, 107, 163, 170, 193, 264, 369]),
    'A': ([32, 41, 67, 76, 94, 138, 147, 236, 259, 267, 278, 301, 305, 321, 337, 343, 344, 345, 356, 359, 374, 382,
           383, 384, 389, 396, 397, 411, 414, 418, 431, 443, 465, 499, 511, 518, 544, 555],
          [379]),
    'Es': ([2, 36, 51, 95, 109, 153, 174, 181, 187, 192, 208, 221, 231, 234, 253, 270, 355, 367, 380, 410, 421, 430,
            458, 513, 515],
           [14, 22, 32, 33, 34, 43, 48, 58, 62, 82, 94, 100, 132, 140, 189, 209, 217, 236, 241, 244, 251, 261, 341,
            344, 349, 359, 378, 384, 389, 420, 483, 488, 489, 494, 510, 525, 541, 544, 548, 554, 555, 559, 561]),
    'Hs': ([23, 29, 43, 62, 72, 108, 114, 125, 161, 189, 273],
           [2, 3, 7, 9, 18, 51, 55, 63, 68, 103, 130, 153, 155, 163, 175, 188, 190, 192, 230, 243, 274, 281]),
    'D': ([5, 32, 41, 43, 52, 67, 86, 104, 130, 138, 142, 158, 159, 182, 189, 193, 236, 259, 288, 290],
          [2, 8, 9, 18, 30, 36, 39, 46, 51, 57, 58, 64, 80, 88, 89, 95, 98, 107, 122, 131, 145, 152, 153, 154, 155,
           160, 178, 191, 207, 208, 233, 241, 242, 248, 263, 270, 271, 272, 285, 296]),
    # Full clinical hysteria and the 28-item dominance form: pools for the program's shorter Hy and Do.
    'HyFull': ([10, 23, 32, 43, 44, 47, 76, 114, 179, 186, 189, 238, 253],
               [2, 3, 6, 7, 8, 9, 12, 26, 30, 51, 55, 71, 89, 93, 103, 107, 109, 124, 128, 129, 136, 137, 141, 147,
                153, 160, 162, 163, 170, 172, 174, 175, 180, 188, 190, 192, 201, 213, 230, 234, 243, 265, 267, 274,
                279, 289, 292]),
    'DoFull': ([64, 229, 255, 270, 368, 432, 523],
               [32, 61, 82, 86, 94, 186, 223, 224, 240, 249, 250, 267, 268, 304, 343, 356, 395, 419, 483, 558, 562]),
}

# Scale code -> (keyed with answer 1, keyed with answer 2), in result-text order.
COUNTS = [
    ('A', 37, 0), ('Ac', 4, 14), ('Ca', 7, 19), ('Ag', 47, 90), ('Ap', 18, 23), ('Ar', 21, 25), ('Cn', 28, 22),
    ('Cp', 12, 10), ('Cs', 8, 41), ('D', 20, 39), ('D2', 3, 12), ('Do', 5, 11), ('Dy', 49, 8), ('Em', 25, 23),
    ('Es', 25, 42), ('Et', 38, 2), ('F', 44, 20), ('HL', 2, 16), ('Ho', 47, 3), ('Hs', 11, 20), ('Hy', 2, 16),
    ('Hy2', 1, 11), ('Hy5', 0, 7), ('Ie', 15, 20), ('Im', 19, 2), ('In', 154, 12), ('Iq', 21, 37), ('Lp', 13, 36),
    ('Mp', 17, 16), ('N', 47, 27),
]


def highest_dropped(items, keep, protect=()):
    """The published list without its highest-numbered items beyond `keep` (protected items stay)."""
    drop = len(items) - keep
    out = sorted(items)
    for item in sorted(items, reverse=True):
        if drop == 0:
            break
        if item not in protect:
            out.remove(item)
            drop -= 1
    return out


def fixed_scales():
    key, source = {}, {}
    key['F'] = PUB['F']; source['F'] = 'Published'
    key['Dy'] = PUB['Dy']; source['Dy'] = 'Published'
    # Shortened published keys: the highest-numbered items beyond the program's count are left out;
    # A keeps its prescribed first seven and last two items.
    a1 = PUB['A'][0]
    key['A'] = (highest_dropped(a1, 37, protect=a1[:7] + a1[-2:]), [])
    key['Es'] = (PUB['Es'][0], highest_dropped(PUB['Es'][1], 42))
    key['Hs'] = (PUB['Hs'][0], highest_dropped(PUB['Hs'][1], 20))
    key['D'] = (PUB['D'][0], highest_dropped(PUB['D'][1], 39))
    for c in ('A', 'Es', 'Hs', 'D'):
        source[c] = 'PublishedShortened'
    # Lists the program prescribes item by item.
    key['D2'] = ([41, 52, 182], [8, 30, 39, 57, 64, 89, 95, 145, 207, 208, 233, 259])
    key['Hy2'] = ([253], [26, 71, 89, 93, 109, 124, 132, 136, 234, 265, 289])
    key['Hy5'] = ([], [6, 12, 30, 70, 128, 129, 147])
    for c in ('D2', 'Hy2', 'Hy5'):
        source[c] = 'Prescribed'
    # Hy ("pure" hysteria): items of the full clinical Hy not shared with Hs or D, lowest-numbered
    # first, with 253 keyed 1 as the program requires.
    hs = set(PUB['Hs'][0] + PUB['Hs'][1]); d = set(PUB['D'][0] + PUB['D'][1])
    pure1 = [i for i in PUB['HyFull'][0] if i not in hs and i not in d]
    pure2 = [i for i in PUB['HyFull'][1] if i not in hs and i not in d]
    key['Hy'] = (sorted(set([253] + pure1[:1])), pure2[:16])
    # Do: the lowest-numbered items of the 28-item dominance form.
    key['Do'] = (PUB['DoFull'][0][:5], PUB['DoFull'][1][:11])
    source['Hy'] = source['Do'] = 'Composed'
    return key, source


class Rng:
    """splitmix64: the same sequence on every platform and Python version."""

    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n


def stats(key):
    ones, twos = set(), set()
    for k1, k2 in key.values():
        ones.update(k1); twos.update(k2)
    keyed = ones | twos
    return ITEMS - len(keyed), len(ones & twos)


def compose():
    key, source = fixed_scales()
    rng = Rng(SEED)
    free = [c for c, _, _ in COUNTS if c not in key]
    for c, n1, n2 in COUNTS:
        if c in key:
            continue
        chosen = set()
        lists = []
        for n in (n1, n2):
            lst = []
            while len(lst) < n:
                i = 1 + rng.below(KEYABLE)
                if i not in chosen:
                    chosen.add(i); lst.append(i)
            lists.append(lst)
        key[c] = (lists[0], lists[1])
        source[c] = 'Composed'

    def cost(k):
        unkeyed, both = stats(k)
        return abs(unkeyed - UNKEYED) + abs(both - BOTH_WAYS)

    current = cost(key)
    steps = 0
    while current > 0:
        steps += 1
        if steps > 2_000_000:
            raise SystemExit('no key found')
        c = free[rng.below(len(free))]
        k1, k2 = key[c]
        side = rng.below(2)
        lst = k1 if side == 0 else k2
        if not lst:
            continue
        pos = rng.below(len(lst))
        new = 1 + rng.below(KEYABLE)
        if new in k1 or new in k2:
            continue
        old = lst[pos]
        lst[pos] = new
        trial = cost(key)
        if trial <= current:
            current = trial
        else:
            lst[pos] = old
    for c in key:
        key[c] = (sorted(key[c][0]), sorted(key[c][1]))
    return key, source


def main():
    key, source = compose()
    for c, n1, n2 in COUNTS:
        k1, k2 = key[c]
        assert (len(k1), len(k2)) == (n1, n2), c
        assert len(set(k1) | set(k2)) == n1 + n2, c
    unkeyed, both = stats(key)
    assert (unkeyed, both) == (UNKEYED, BOTH_WAYS)
    print_cpp(key)


def wrapped(name, items):
    """A C++ array definition, wrapped at 120 columns."""
    head = f'constexpr int {name}[] = {{'
    lines, line = [], head
    for n, item in enumerate(items):
        piece = str(item) + (', ' if n + 1 < len(items) else '};')
        if len(line) + len(piece.rstrip()) > 120:
            lines.append(line.rstrip())
            line = '    '
        line += piece
    lines.append(line)
    return '\n'.join(lines)


def print_cpp(key):
    """The item arrays of MmpiKey.cpp: k<code>Ans1 keyed with answer 1, k<code>Ans2 with answer 2."""
    for c, _, _ in COUNTS:
        for side, items in ((1, key[c][0]), (2, key[c][1])):
            if items:
                print(wrapped(f'k{c}Ans{side}', items))


if __name__ == '__main__':
    main()
