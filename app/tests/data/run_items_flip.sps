* The same file with the answers to item 3 turned around.
GET FILE='run_items.sav'.
RECODE i3 (0=1) (1=0).
SAVE OUTFILE='run_items.sav'.
