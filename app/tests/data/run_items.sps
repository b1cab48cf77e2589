* The data set of the end-to-end run tests as an SPSS file; "." reads as system-missing.
DATA LIST FILE='run_items.dat' FREE SKIP=1 / i1 TO i8.
SAVE OUTFILE='run_items.sav'.
