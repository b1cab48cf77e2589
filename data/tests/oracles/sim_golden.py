# Golden rows of three simulated data sets, computed from the generator's definition alone:
#   seed := seed * 134775813 + 1 (mod 2^32); uniform = seed / 2^32;
#   normal deviate by the polar method (2u-1 pairs until 0 < s < 1; mean + sd * u1 * sqrt(-2 ln s / s)).
# The draw order is the simulation's: all abilities first, then case by case and item by item one
# uniform per response (Rasch model); one uniform per response (purely random); per case the class
# uniform, then one uniform per item (latent classes).
# Run: python3 sim_golden.py > sim_golden.inc
# It also reports the smallest distance of a uniform from its response probability and of a
# printed ability from a rounding tie, so that a precision other than this script's could not flip
# a printed figure.
import math
import sys

seed = 0


def uniform():
    global seed
    seed = (seed * 134775813 + 1) % 2**32
    return seed / 2**32


def normal(mean, sd):
    while True:
        u1 = 2 * uniform() - 1
        u2 = 2 * uniform() - 1
        s = u1 * u1 + u2 * u2
        if 0 < s < 1:
            return mean + sd * u1 * math.sqrt(-2 * math.log(s) / s)


margins = []


def rasch_rows():
    # DEFINE "Equidistant", 5 items, range 2: locations -2, -1, 0, 1, 2; "Normal" (0, 1); N = 20.
    global seed
    seed = 12345
    sigma = [-2 + i * 4 / 4 for i in range(5)]
    theta = [normal(0, 1) for _ in range(20)]
    rows = []
    for t in theta:
        line = ""
        for b in sigma:
            p = 1 / (1 + math.exp(-(t - b)))
            u = uniform()
            margins.append(abs(u - p))
            line += "1" if u < p else "0"
        frac = abs(t * 100) % 1
        margins.append(abs(frac - 0.5))
        rows.append((line, "%5.2f" % t))
    return rows, seed


def random_rows():
    # 6 items, N = 10, seed 777: a response is the uniform rounded (1 above 0.5).
    global seed
    seed = 777
    rows = []
    for _ in range(10):
        line = ""
        for _ in range(6):
            u = uniform()
            margins.append(abs(u - 0.5))
            line += "1" if u > 0.5 else "0"
        rows.append(line)
    return rows, seed


def class_rows():
    # 4 items, 2 classes of sizes 0.4 and 0.6, N = 20, seed 2024.
    global seed
    seed = 2024
    sizes = [0.4, 0.6]
    probs = [[0.9, 0.8, 0.3, 0.2], [0.1, 0.3, 0.7, 0.85]]
    rows = []
    for _ in range(20):
        r = uniform()
        margins.append(abs(r - 0.4))
        cls = 1 if 0 < r < 0.4 else (2 if 0.4 < r < 1.0 else 0)
        line = ""
        for p in probs[cls - 1]:
            u = uniform()
            margins.append(abs(u - p))
            line += "1" if p > u else "0"
        rows.append((line, cls))
    return rows, seed


def cpp_strings(name, items):
    return "const char* const " + name + "[] = {\n" + "".join('    "%s",\n' % x for x in items) + "};\n"


rasch, rasch_seed = rasch_rows()
rnd, rnd_seed = random_rows()
lca, lca_seed = class_rows()

print("// Printed by oracles/sim_golden.py; do not edit.")
print(cpp_strings("kGoldenRaschResponses", [r[0] for r in rasch]), end="")
print(cpp_strings("kGoldenRaschKsi", [r[1] for r in rasch]), end="")
print("const std::uint32_t kGoldenRaschSeedAfter = %du;" % rasch_seed)
print(cpp_strings("kGoldenRandomResponses", rnd), end="")
print("const std::uint32_t kGoldenRandomSeedAfter = %du;" % rnd_seed)
print(cpp_strings("kGoldenClassResponses", [r[0] for r in lca]), end="")
print("const int kGoldenClasses[] = {" + ", ".join(str(r[1]) for r in lca) + "};")
print("const std::uint32_t kGoldenClassSeedAfter = %du;" % lca_seed)
print("smallest margin: %.3g" % min(margins), file=sys.stderr)
