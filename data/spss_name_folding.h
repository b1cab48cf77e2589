// The tables by which names are told apart regardless of case and of how their characters are
// composed, written by tools/make_name_folding.py from the Unicode Character Database. Each is
// sorted by its first field; FoldName (spss_text.h) reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::sav::folding {

// A character's full case folding: up to three characters, the unused ones 0.
struct TFold {
    char32_t From;
    char32_t To[3];
};

// A character's decomposition, one level: Length characters of DecompositionPool from At on;
// Compat where it is a compatibility decomposition.
struct TDecomposition {
    char32_t From;
    std::uint16_t At;
    std::uint8_t Length;
    bool Compat;
};

// The canonical combining class of the characters First to Last (none listed: 0).
struct TCombiningClass {
    char32_t First;
    char32_t Last;
    std::uint8_t Class;
};

extern const TFold Folds[];
extern const std::size_t FoldCount;
extern const char32_t DecompositionPool[];
extern const TDecomposition Decompositions[];
extern const std::size_t DecompositionCount;
extern const TCombiningClass CombiningClasses[];
extern const std::size_t CombiningClassCount;

}  // namespace kv::sav::folding
