# First values of the chi-square reference sample (chisample_test.cpp): seed 12345, df 3, four
# values, each the sum of df squared polar-method deviates of the generator
# seed := seed * 134775813 + 1 (mod 2^32), uniform = seed / 2^32 (the second uniform of a pair
# is not used for a deviate). Prints the values and the seed after the draws.
import math

seed = 12345


def uniform():
    global seed
    seed = (seed * 134775813 + 1) % 2**32
    return seed / 2**32


def normal():
    while True:
        u1 = 2 * uniform() - 1
        u2 = 2 * uniform() - 1
        s = u1 * u1 + u2 * u2
        if s < 1 and s != 0:
            return u1 * math.sqrt(-2 * math.log(s) / s)


values = [sum(normal() ** 2 for _ in range(3)) for _ in range(4)]
print(", ".join(repr(v) for v in values), seed)
