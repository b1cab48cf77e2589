#!/usr/bin/env python3
"""Exact inverse of the 6-by-6 Hilbert matrix H[i][j] = 1/(i+j-1) (an integer matrix), by
Gauss-Jordan elimination in rational arithmetic, printed as C++ rows for invert_test.cpp.

Run: python3 numeric/tests/oracles/invert_hilbert.py
"""
from fractions import Fraction

n = 6
a = [[Fraction(1, i + j + 1) for j in range(n)] + [Fraction(int(i == j)) for j in range(n)] for i in range(n)]
for k in range(n):
    p = next(r for r in range(k, n) if a[r][k] != 0)
    a[k], a[p] = a[p], a[k]
    piv = a[k][k]
    a[k] = [x / piv for x in a[k]]
    for r in range(n):
        if r != k and a[r][k] != 0:
            f = a[r][k]
            a[r] = [x - f * y for x, y in zip(a[r], a[k])]
for i in range(n):
    row = a[i][n:]
    assert all(x.denominator == 1 for x in row)
    print("    {" + ", ".join(str(x.numerator) for x in row) + "},")
