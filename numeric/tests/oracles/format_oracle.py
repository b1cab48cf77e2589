# Expected texts of FormatExt for format_test.cpp, computed with exact rational arithmetic.
# A decimal literal is first rounded to the nearest extended value (64-bit significand, halves to
# even), as the C++ compiler does for an "L" literal; then the two rounding stages are applied:
#   1. |x| scaled into [1, 10) by a power of ten when it is 10 or more, rounded to 17 decimals,
#      halves to even;
#   2. that digit string rounded at the requested decimal, halves away from zero.
# From 2^120 on the exponent form is printed instead.
# Run: python3 format_oracle.py
from fractions import Fraction
import math


def extended(lit):
    """Nearest value with a 64-bit significand (normal range), halves to even."""
    v = Fraction(lit) if isinstance(lit, str) else Fraction(lit)
    if v == 0:
        return v
    sign = -1 if v < 0 else 1
    a = abs(v)
    e = math.floor(math.log2(a.numerator) - math.log2(a.denominator))
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    scale = Fraction(2) ** (63 - e)
    m = a * scale
    q, r = divmod(m.numerator, m.denominator)
    twice = 2 * r
    if twice > m.denominator or (twice == m.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale


def round_half_even(f):
    q, r = divmod(f.numerator, f.denominator)
    if 2 * r > f.denominator or (2 * r == f.denominator and q % 2 == 1):
        q += 1
    return q


def fixed(x, decimals):
    a = abs(x)
    k = 0
    if a >= 10:
        while Fraction(10) ** (k + 1) <= a:
            k += 1
    n = round_half_even(a / Fraction(10) ** k * 10**17)  # first stage, value n * 10^(k-17)
    # second stage on the exact decimal value n * 10^(k-17)
    val = Fraction(n) * Fraction(10) ** (k - 17)
    scaled = val * 10**decimals
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r >= scaled.denominator:
        q += 1
    s = str(q).rjust(decimals + 1, "0")
    text = s[: len(s) - decimals] + ("." + s[len(s) - decimals:] if decimals > 0 else "")
    return ("-" if x < 0 or (x == 0 and str(x).startswith("-")) else "") + text


def exponent_form(x, width):
    a = abs(x)
    k = 0
    while Fraction(10) ** (k + 1) <= a:
        k += 1
    n = round_half_even(a / Fraction(10) ** k * 10**17)
    if n >= 10**18:
        n //= 10
        k += 1
    sig = max(2, min(18, width - 8))
    s = str(n)
    keep, dropped = s[:sig], s[sig:]
    q = int(keep)
    if dropped and dropped[0] >= "5":
        q += 1
    if len(str(q)) > sig:
        q //= 10
        k += 1
    d = str(q)
    return ("-" if x < 0 else " ") + d[0] + "." + d[1:] + "E" + ("+" if k >= 0 else "-") + str(abs(k)).rjust(4, "0")


def format_ext(lit, width, decimals):
    x = extended(lit)
    if abs(x) >= Fraction(2) ** 120:
        t = exponent_form(x, width)
    else:
        t = fixed(x, decimals)
    if "2147483647" in t:
        t = "-inf." if t.startswith("-") else "+inf."
    return t.rjust(width)


CASES = [
    ("0.125", 6, 2), ("0.285", 6, 2), ("2.5", 3, 0), ("-2.5", 3, 0), ("1.5", 3, 0),
    ("9.996", 6, 2), ("9.9999999999999999999", 4, 0), ("0.1", 22, 20), ("123.456", 22, 18),
    ("12345.678", 10, 2), ("1e20", 1, 0), ("123456789012345678901234567890", 1, 0),
    ("1329227995784915000000000000000000000", 1, 0), ("1e-30", 6, 3), ("5e-18", 19, 17),
    ("0.000003814697265625", 19, 17), ("0.0000038146972656255", 19, 17),
    ("3.14159265358979323846", 22, 19), ("-2147483647.5", 15, 1), ("2147483647.49", 14, 2),
    ("-1.5e40", 10, 3), ("1.5e40", 10, 3), ("1.5e40", 5, 3), ("1.5e40", 30, 3),
    ("1329227995784915872903807060280344576", 12, 2), ("9.9996e40", 12, 2),
    ("1.18973149535723176502e4932", 26, 0), ("-1e100", 26, 0),
]

if __name__ == "__main__":
    for lit, w, d in CASES:
        print('    {%sL, %d, %d, "%s"},' % (lit, w, d, format_ext(lit, w, d)))
