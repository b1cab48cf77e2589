* The data set of the item routes as an SPSS file with a string variable in front: the first 150
* cases of run_items.dat, a dichotomous criterion grp and a weight w.
DATA LIST FILE='run_items.dat' FREE SKIP=1 / i1 TO i8.
COMPUTE case = $CASENUM.
SELECT IF case <= 150.
COMPUTE grp = MOD(case - 1, 3) = 0.
COMPUTE w = 2 - MOD(case - 1, 2).
STRING id (A6).
COMPUTE id = CONCAT('p', LTRIM(STRING(case, F4.0))).
SAVE OUTFILE='item_routes.sav' /KEEP=id i1 TO i8 grp w.
