// The characters that the numeric option boxes accept when typed: one row per box with the name
// of its key handler. Pasted text and editing keys are not typed characters and pass untouched.
#pragma once

#include <vector>

class QEvent;
class QObject;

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

// Applies a box's key filter to a typed key: printable characters only, so that editing keys,
// Tab, the arrows and the shortcuts keep working. A character the box replaces is typed again as
// its replacement. True when the original event is done with.
bool FilterTypedKeys(QObject* target, QEvent* event, TKeySet keys);

}  // namespace kv
