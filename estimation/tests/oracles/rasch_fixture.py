# Prints the small Rasch data set that the pairwise, minimum chi-square, UML and PROX tests share
# (one row of 0/1 answers per observation). Perfect scorers are left out so that both UML variants
# see the same item totals; two observations with score 0 stay in.
import math
import random

random.seed(20240611)
sigma = [-1.5, -0.8, -0.2, 0.3, 0.9, 1.4]
rows = []
zeros = 0
while len(rows) < 80:
    theta = random.gauss(0.0, 1.2)
    row = ''.join('1' if random.random() < 1 / (1 + math.exp(sigma[i] - theta)) else '0'
                  for i in range(len(sigma)))
    s = row.count('1')
    if s == len(sigma):
        continue
    if s == 0:
        if zeros == 2:
            continue
        zeros += 1
    rows.append(row)
for r in rows:
    print(r)
