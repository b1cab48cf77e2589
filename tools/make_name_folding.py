#!/usr/bin/env python3
"""Writes data/spss_name_folding.cpp, the tables by which names are told apart regardless of case
and of how their characters are composed, as PSPP tells them apart: the full case folding of
every character (the C and F entries of CaseFolding.txt), the decomposition of every character
(UnicodeData.txt, canonical and compatibility, one level) and the canonical combining classes.

    python3 tools/make_name_folding.py [UCD folder]

The folder defaults to /usr/share/unicode (Debian's package unicode-data). The build needs only
the file written: run this again for a new version of Unicode, and commit both.
"""
import os
import sys

ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
here = os.path.dirname(os.path.abspath(__file__))
out_path = os.path.join(here, "..", "data", "spss_name_folding.cpp")


def version():
    with open(os.path.join(ucd, "CaseFolding.txt"), encoding="utf-8") as f:
        first = f.readline()
    return first.strip("# \n").replace("CaseFolding-", "").replace(".txt", "")


def folds():
    table = []
    with open(os.path.join(ucd, "CaseFolding.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            code, status, mapping = [x.strip() for x in line.split(";")[:3]]
            if status in ("C", "F"):
                to = [int(x, 16) for x in mapping.split()]
                assert len(to) <= 3
                table.append((int(code, 16), to))
    return sorted(table)


def unicode_data():
    decompositions, classes = [], []
    with open(os.path.join(ucd, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            code = int(fields[0], 16)
            if fields[3] != "0":
                classes.append((code, int(fields[3])))
            if fields[5]:
                parts = fields[5].split()
                compat = parts[0].startswith("<")
                if compat:
                    parts = parts[1:]
                decompositions.append((code, compat, [int(x, 16) for x in parts]))
    return sorted(decompositions), sorted(classes)


def class_ranges(classes):
    ranges = []
    for code, cls in classes:
        if ranges and ranges[-1][1] == code - 1 and ranges[-1][2] == cls:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, cls])
    return ranges


def wrapped(items, indent="    ", width=120):
    lines, line = [], indent
    for item in items:
        if len(line) + len(item) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += item + " "
    if line.strip():
        lines.append(line.rstrip())
    return "\n".join(lines)


def main():
    fold = folds()
    decompositions, classes = unicode_data()
    pool, entries = [], []
    for code, compat, to in decompositions:
        entries.append("{0x%X, %d, %d, %s}," % (code, len(pool), len(to), "true" if compat else "false"))
        pool.extend(to)
    assert len(pool) < 65536
    text = [
        "// Written by tools/make_name_folding.py from the Unicode Character Database %s: do not edit." % version(),
        "// The tables by which names are told apart regardless of case and of how their characters are",
        "// composed (spss_name_folding.h).",
        '#include "spss_name_folding.h"',
        "",
        "namespace kv::sav::folding {",
        "",
        "const TFold Folds[] = {",
        wrapped("{0x%X, {%s}}," % (code, ", ".join("0x%X" % c for c in to)) for code, to in fold),
        "};",
        "const std::size_t FoldCount = sizeof Folds / sizeof Folds[0];",
        "",
        "const char32_t DecompositionPool[] = {",
        wrapped("0x%X," % c for c in pool),
        "};",
        "",
        "const TDecomposition Decompositions[] = {",
        wrapped(entries),
        "};",
        "const std::size_t DecompositionCount = sizeof Decompositions / sizeof Decompositions[0];",
        "",
        "const TCombiningClass CombiningClasses[] = {",
        wrapped("{0x%X, 0x%X, %d}," % tuple(r) for r in class_ranges(classes)),
        "};",
        "const std::size_t CombiningClassCount = sizeof CombiningClasses / sizeof CombiningClasses[0];",
        "",
        "}  // namespace kv::sav::folding",
        "",
    ]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(text))


main()
