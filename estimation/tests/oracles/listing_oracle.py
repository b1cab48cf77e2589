#!/usr/bin/env python3
"""Expected lines of the result listings for the hand-filled record of listing_test.cpp.

The column layout is written out here from the table description (titles, rules, widths and
decimals per method column), independently of the C++ code; numbers are formatted with Python's
fixed-point formatting. The fixture values are chosen so that no printed figure sits on a rounding
tie, where Python (halves to even on the binary value) and the program's formatting might differ.
Run: python3 listing_oracle.py  (prints C++ string literals grouped by case).
"""
import math

M = None  # the missing marker


def fx(x, w, d):
    return ".".rjust(w) if x is None else f"{x:{w}.{d}f}"


def fi(w, v):
    return str(v).rjust(w)


def no_lead_zero(x, w, d):
    if x is None:
        return ".".rjust(w)
    s = f"{x:{w}.{d}f}"
    pos = w - d - 2
    if s[pos] == "0" and (pos == 0 or not s[pos - 1].isdigit()):
        s = s[:pos] + " " + s[pos + 1:]
    return s


K = 3
TOTAL = [7, 5, 2]
PROP = [0.7, 0.5, 0.2]
FREQ = [1, 4, 3, 2]
SPROP = [0.1, 0.4, 0.3, 0.2]
NAMES = ["I1", "I2", "I3"]
LABELS = ["first", "second", "third"]

CML = [-1.25, 0.125, 1.125]
CML_SE = [0.5, 0.25, 0.375]
UML1 = [-1.0, 0.25, 0.75]
UML2 = [-1.5, M, 1.5]
PAIR = [M, 0.0, 0.5]
PAIRC = [-2.0, 0.0, 2.0]
MINCHI = [-0.5, 0.0, 0.5]
PROX = [-1.25, 0.0, 1.25]
PROX_SE = [0.25, 0.3, 0.35]
NB = [0.5, 1.0, 0.25]
ND = [1.25, 0.75, 1.0]
NG = [0.0, 0.1, 0.2]
SIM = [-1.0, 0.375, 0.875]

KSI = [M, -0.75, 0.875, M]
KSI_SE = [M, 0.625, 0.5, M]
WLE = [-2.5, -0.625, 0.75, 2.25]
UML1K = [M, -0.8, 0.9, M]
UML2K = [M, -0.7, 0.7, M]
PAIRK = [M, -0.6, 0.6, M]
PAIRCK = [M, -0.65, 0.65, M]
MINCHIK = [M, -0.55, 0.55, M]
PROXK = [-3.0, -0.9, 0.95, 3.0]  # the listing replaces scores 0 and k
PROXK_SE = [1.5, 0.8, 0.85, 1.5]


def results(cml, wle, uml1, uml2, pair, pairc, minchi, prox, nplm, sim, labels, cml_sigma=CML, cml_se=CML_SE):
    out = ["", "     > Results", "", ""]
    h = "             Item      n+       %"
    if cml:
        h += "     CML" + "    S.E."
    if wle:
        h += " " * 8
    if uml1:
        h += "     UML"
    if uml2:
        h += "     UML"
    if pair:
        h += "    PAIR"
    if pairc:
        h += "  PAIR+c"
    if minchi:
        h += "  MINCHI"
    if prox:
        h += "    PROX" + " SE.PROX"
    if sim:
        h += "       Sim" + "   CML-Sim"
    out.append(h)
    rule = "         -------- ------- -------"
    rule += " -------" * (2 * cml) + " " * (8 * wle)
    rule += " -------" * (pair + pairc + uml1 + uml2 + minchi)
    rule += " -------" * (2 * prox + 3 * nplm) + "   -------" * (2 * sim)
    out.append(rule)
    for i in range(K):
        s = " " * 9 + fi(8, i + 1) + fi(8, TOTAL[i]) + fx(100 * PROP[i], 8, 1)
        if cml:
            s += fx(cml_sigma[i], 8, 3) + fx(cml_se[i], 8, 3)
        if wle:
            s += " " * 8
        for on, arr in ((uml1, UML1), (uml2, UML2), (pair, PAIR), (pairc, PAIRC), (minchi, MINCHI)):
            if on:
                s += fx(arr[i], 8, 3)
        if prox:
            s += fx(PROX[i], 8, 3) + fx(PROX_SE[i], 8, 3)
        if nplm:
            s += fx(NB[i], 8, 2) + fx(ND[i], 8, 2) + fx(NG[i], 8, 2)
        if sim:
            d = None if cml_sigma[i] is None else cml_sigma[i] - SIM[i]
            s += "  " + fx(SIM[i], 8, 3) + "  " + fx(d, 8, 2)
        s += "    " + NAMES[i]
        if labels:
            s += "    " + LABELS[i]
        out.append(s)
    out += [rule, ""]
    h = " " * 9 + "   Score" + "       n" + "       %"
    if cml:
        h += "      ML" + "    S.E."
    if wle:
        h += "     WLE"
    if uml1:
        h += "     UML"
    if uml2:
        h += "     UML"
    if pair:
        h += " ML/PAIR"
    if pairc:
        h += " ML/corr"
    if minchi:
        h += "  MINCHI"
    if prox:
        h += "    PROX" + " SE.PROX"
    if sim:
        h += "   Tr.Mean" + "   Tr.Std."
    out.append(h)
    rule = "         -------- ------- -------"
    rule += " -------" * (2 * cml + wle + uml1 + uml2 + pair + pairc + minchi + 2 * prox)
    rule += "   -------" * (2 * sim)
    out.append(rule)
    for r in range(K + 1):
        s = " " * 9 + fi(8, r) + fi(8, FREQ[r]) + fx(100 * SPROP[r], 8, 1)
        if cml:
            s += fx(KSI[r], 8, 3) + fx(KSI_SE[r], 8, 3)
        for on, arr in ((wle, WLE), (uml1, UML1K), (uml2, UML2K), (pair, PAIRK), (pairc, PAIRCK), (minchi, MINCHIK)):
            if on:
                s += fx(arr[r], 8, 3)
        if prox:
            extreme = r in (0, K)
            s += fx(None if extreme else PROXK[r], 8, 3) + fx(None if extreme else PROXK_SE[r], 8, 3)
        if sim:
            s += "  " + fx(None, 8, 3) + "  " + fx(None, 8, 3)
        out.append(s)
    out.append(rule)
    out.append("            Total" + fx(sum(FREQ), 8, 0) + fx(100 * sum(SPROP), 8, 1))
    out += ["", ""]
    return out


INFO = [[0.0, 0.0, 0.0], [0.2, 0.15, 0.05], [0.24, 0.21, 0.12], [0.0, 0.0, 0.0]]


def information():
    out = ["", "     > Information matrix", ""]
    for r in range(K + 1):
        out.append("       " + "".join(fx(INFO[r][i], 8, 3) for i in range(K)))
    out.append("")
    return out


RAW = [0, 1, 2, 3, 2]


def probabilities(ksi=KSI):
    out = ["", "  *** Response probabilities (assuming CML estimates)", ""]
    for r in RAW:
        s = "      "
        for i in range(K):
            p = None
            if 0 < r < K and ksi[r] is not None:
                e = math.exp(ksi[r] - CML[i])
                p = e / (1 + e)
            s += no_lead_zero(p, 5, 2)
        out.append(s)
    out.append("")
    return out


def emit(name, lines):
    print(f"// {name}")
    for line in lines:
        print('        "' + line.replace("\\", "\\\\") + '",')
    print()


emit("only CML", results(True, False, False, False, False, False, False, False, False, False, False))
emit("every method, source 31, labels",
     results(True, True, True, True, True, True, True, True, False, True, True))
emit("pairwise without correction, PROX",
     results(False, False, False, False, True, False, False, True, False, False, False))
emit("n-parametric with CML switched on but not estimated, source 31",
     results(True, False, False, False, False, False, False, False, True, True, False, cml_sigma=[M, M, M], cml_se=[M, M, M]))
emit("information matrix", information())
emit("response probabilities", probabilities())
emit("response probabilities, score 2 not estimated", probabilities([M, -0.75, M, M]))
