#!/usr/bin/env python3
"""Prints the SPSS values (seconds since 14 October 1582) that PSPP gives for a few dates, times
and durations; the SPSS I/O layer's date and time tests hold these figures. Needs `pspp`."""
import os
import subprocess
import tempfile

DATES = ["15-OCT-1582", "28-FEB-1900", "01-MAR-1900", "30-DEC-1899", "01-JAN-1970",
         "01-JAN-2000", "29-FEB-2000", "31-DEC-2024", "31-DEC-9999"]
TIMES = ["0:00:00", "12:30:05", "23:59:59"]
DTIMES = ["1 02:03:04", "40 00:00:01"]

syntax = ["DATA LIST LIST /d (DATE11).", "BEGIN DATA"] + DATES + ["END DATA.",
          "COMPUTE n = d.", "FORMATS n (F20.0).", "LIST.",
          "DATA LIST LIST /t (TIME8).", "BEGIN DATA"] + TIMES + ["END DATA.",
          "COMPUTE n = t.", "FORMATS n (F20.0).", "LIST.",
          "DATA LIST FIXED /t 1-11 (DTIME).", "BEGIN DATA"] + DTIMES + ["END DATA.",
          "COMPUTE n = t.", "FORMATS n (F20.0).", "LIST."]

with tempfile.TemporaryDirectory() as d:
    sps = os.path.join(d, "dates.sps")
    out = os.path.join(d, "dates.csv")
    with open(sps, "w") as f:
        f.write("\n".join(syntax) + "\n")
    subprocess.run(["pspp", "-o", out, sps], check=True, capture_output=True)
    with open(out) as f:
        for line in f:
            line = line.strip()
            if line and line[0].isdigit():
                print(line)
