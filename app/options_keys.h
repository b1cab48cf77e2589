// The characters that the numeric option boxes accept when typed: one row per box with the name
// of its key handler. Pasted text and editing keys are not typed characters and pass untouched.
#pragma once

#include <vector>

namespace kv {

enum class TKeySet {
    Number,      // digits, "." and ","
    Count,       // digits only
    GridNumber,  // digits, "." and ","; a comma becomes a period
};

struct TKeyFilterRow {
    const char* Control;
    const char* Handler;
    TKeySet Keys;
};

const std::vector<TKeyFilterRow>& KeyFilters();

// The character that a typed character becomes in a box of this set: itself, a replacement, or 0
// when the box discards it. Backspace (8) always passes.
char16_t FilterTypedKey(TKeySet keys, char16_t typed);

}  // namespace kv
