* The file shortened to its first 100 cases.
GET FILE='run_items.sav'.
SELECT IF $CASENUM <= 100.
SAVE OUTFILE='run_items.sav'.
