* The file with one variable more.
GET FILE='run_items.sav'.
COMPUTE extra = 1.
SAVE OUTFILE='run_items.sav'.
