"""Data sets of the CML, person-parameter and Q3 tests, drawn with the program's own generator
(seed := seed * 134775813 + 1 mod 2^32, uniform = seed / 2^32) in exactly the order the tests draw
them: per observation one uniform for the ability, then one per item. Abilities and probabilities
are computed in double precision, as the tests do.

Run from the repository root:
    python3 estimation/tests/oracles/cml_data.py /tmp/kv_cml
writes one CSV per data set into the given folder (for cml_oracle.R and cml_timing.R)."""

import math
import os
import sys

# name: (seed, observations, item difficulties, lowest ability, highest ability)
def spread(k, lo, hi):
    return [lo + (hi - lo) * i / (k - 1) for i in range(k)]

SETS = {
    "small6": (20240601, 300, [-1.5, -0.8, -0.2, 0.3, 0.9, 1.4], -3.0, 3.0),
    "mid10": (7, 1000, spread(10, -2.0, 2.0), -2.5, 2.5),
    "wide20": (123456789, 2000, spread(20, -2.5, 2.5), -3.0, 3.0),
    "bench50": (1, 5000, spread(50, -2.0, 2.0), -3.0, 3.0),
}


class Lcg:
    def __init__(self, seed):
        self.seed = seed & 0xFFFFFFFF

    def uniform(self):
        self.seed = (self.seed * 134775813 + 1) & 0xFFFFFFFF
        return self.seed / 4294967296.0


def simulate(seed, n, beta, lo, hi):
    g = Lcg(seed)
    rows = []
    for _ in range(n):
        theta = lo + (hi - lo) * g.uniform()
        rows.append([1 if g.uniform() < 1.0 / (1.0 + math.exp(b - theta)) else 0 for b in beta])
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp/kv_cml"
    os.makedirs(folder, exist_ok=True)
    for name, (seed, n, beta, lo, hi) in SETS.items():
        rows = simulate(seed, n, beta, lo, hi)
        with open(os.path.join(folder, name + ".csv"), "w") as f:
            for row in rows:
                f.write(",".join(str(x) for x in row) + "\n")
        k = len(beta)
        scores = [sum(r) for r in rows]
        print(name, "items", [sum(r[i] for r in rows) for i in range(k)],
              "score0", scores.count(0), "scorek", scores.count(k))


if __name__ == "__main__":
    main()
