#!/usr/bin/env python3
"""Odds ratios and their standard errors of hand-made 2x2 tables, to 30 digits.

Cells are (N00, N01, N10, N11); ratio = N00*N11 / (N01*N10),
standard error = ratio * sqrt(1/N00 + 1/N01 + 1/N10 + 1/N11).
The printed figures are the fixed expectations of numeric/tests/odds_test.cpp.
"""
from decimal import Decimal, getcontext

getcontext().prec = 30

TABLES = [(1, 1, 1, 2), (10, 5, 3, 12), (7, 2, 9, 4), (40, 13, 17, 25)]

for n00, n01, n10, n11 in TABLES:
    ratio = Decimal(n00 * n11) / Decimal(n01 * n10)
    se = ratio * (Decimal(1) / n00 + Decimal(1) / n01 + Decimal(1) / n10 + Decimal(1) / n11).sqrt()
    print(n00, n01, n10, n11, ratio, se)
