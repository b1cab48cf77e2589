# Expected statistics for vector_test.cpp, computed exactly with fractions from the data below.
# Missing entries (None) are left out pairwise for covariance and correlation, entrywise for the
# mean and variance; weights are integer frequencies (an entry counted w times).
# Run: python3 vector_oracle.py
from fractions import Fraction as F
from decimal import Decimal, getcontext

getcontext().prec = 30


def dec(f):
    return Decimal(f.numerator) / Decimal(f.denominator)


x = [F("0.5"), F("1.25"), None, F("-2"), F("3.75"), F("0.125"), F("2")]
y = [F("1"), None, F("4"), F("-1.5"), F("2.5"), F("0.25"), F("3")]
w = [3, 1, 2, 5, 1, 4, 2]

pairs = [(a, b) for a, b in zip(x, y) if a is not None and b is not None]
m = len(pairs)
sx = sum(a for a, _ in pairs); sy = sum(b for _, b in pairs)
cov = sum((a - sx / m) * (b - sy / m) for a, b in pairs) / m
vx = sum((a - sx / m) ** 2 for a, _ in pairs) / m
vy = sum((b - sy / m) ** 2 for _, b in pairs) / m
print("covariance:", cov)
print("correlation:", dec(cov) / (dec(vx) * dec(vy)).sqrt())

present = [a for a in x if a is not None]
mean = sum(present) / len(present)
var = sum((a - mean) ** 2 for a in present) / (len(present) - 1)
print("mean:", mean, "variance:", var, "sd:", dec(var).sqrt())

expanded = [a for a, k in zip(x, w) if a is not None for _ in range(k)]
wm = sum(expanded) / len(expanded)
wv = sum((a - wm) ** 2 for a in expanded) / (len(expanded) - 1)
print("weighted mean:", wm, "weighted variance:", wv)
