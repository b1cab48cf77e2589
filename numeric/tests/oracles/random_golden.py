# Golden values of the program's generator from seed 0, computed independently of the C++ code.
# Run: python3 random_golden.py
from fractions import Fraction
import math

seed = 0
def nxt():
    global seed
    seed = (seed * 134775813 + 1) % 2**32
    return seed

print("seeds:", [nxt() for _ in range(5)])
seed = 0
print("uniform*2^32:", [nxt() for _ in range(3)])
seed = 0
print("below 10:", [(nxt() * 10) >> 32 for _ in range(8)])
print("below 1000:", [(nxt() * 1000) >> 32 for _ in range(5)])
seed = 0
out = []
for _ in range(5):
    while True:
        u1 = Fraction(2 * nxt(), 2**32) - 1
        u2 = Fraction(2 * nxt(), 2**32) - 1
        s = u1 * u1 + u2 * u2
        if 0 < s < 1:
            break
    out.append(10 + 2 * float(u1) * math.sqrt(-2 * math.log(float(s)) / float(s)))
print("normal(10,2):", ["%.15g" % v for v in out])
