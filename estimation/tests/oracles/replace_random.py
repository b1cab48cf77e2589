#!/usr/bin/env python3
"""Expected values of "Replace with random" in data preparation, from the program's generator.

seed := seed * 134775813 + 1 (mod 2^32); u = seed / 2^32 (exact, as a fraction);
an invalid value becomes 0 when p >= u, else 1. One draw per invalid value, cases first, then items.
The printed figures are the fixed expectations of estimation/tests/prepare_test.cpp.
"""
from fractions import Fraction

SEED = 20240101
P = Fraction(1, 2)
MISSING = -2147483647
# cases x items, as in the test
DATA = [
    [9, 0, 9],
    [1, MISSING, 1],
    [9, 9, 9.5],
    [0, 1, 0],
]

seed = SEED
result = []
for row in DATA:
    out = []
    for value in row:
        if value in (0, 1):
            out.append(value)
            continue
        seed = (seed * 134775813 + 1) % 2**32
        u = Fraction(seed, 2**32)
        out.append(0 if P >= u else 1)
    result.append(out)
print("replaced:", result)
print("seed after:", seed)

# Share of zeros among 5000 replaced values for p = .5 and p = .9, seeds 1 and 2.
for p, start in ((Fraction(1, 2), 1), (Fraction(9, 10), 2)):
    seed = start
    zeros = 0
    for _ in range(5000):
        seed = (seed * 134775813 + 1) % 2**32
        if p >= Fraction(seed, 2**32):
            zeros += 1
    print("p =", p, "seed", start, "zeros of 5000:", zeros)

# The seed whose next draw is exactly u = 1/2: p = .5 >= u, so the value becomes 0.
inverse = pow(134775813, -1, 2**32)
seed_half = ((2**31 - 1) * inverse) % 2**32
assert (seed_half * 134775813 + 1) % 2**32 == 2**31
print("seed before u = 1/2:", seed_half)
