/*
 * Decodes, repairs, cuts and folds the texts of the files and judges variable names. The loops
 * rest on DecodeUtf8, which either moves the index past one well-formed character or leaves it
 * where it was, so a caller that goes on after a failure must step over the bad byte itself.
 * FoldName takes a name through UTF-32, decomposition and case folding by the tables of
 * spss_name_folding.h and back to bytes; IsReservedWord, and through it IsValidName, compares on
 * that key. Nothing here changes shared state.
 */
#include "spss_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "spss_name_folding.h"

namespace kv::sav {

namespace {

constexpr std::size_t MaxNameBytes = 64;

bool IsNameLetter(char32_t cp)
{
    // 0xD7 and 0xF7 are the multiplication and division signs, which lie in the middle of the
    // Latin-1 letters.
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
           (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

bool IsNameDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }

// A byte that begins no character of UTF-8, kept as it is through the folding of a name: above
// every character.
constexpr char32_t RawByte = 0x110000;

// The full case folding of the character; empty where it folds to itself.
std::u32string_view FoldOf(char32_t c)
{
    using folding::Folds;
    const auto* end = Folds + folding::FoldCount;
    // The binary search needs Folds in ascending order of From. It may stop at the next greater
    // entry or at the end, so the match is checked afterwards.
    const auto* f = std::lower_bound(Folds, end, c, [](const folding::TFold& x, char32_t v) { return x.From < v; });
    if (f == end || f->From != c) return {};
    // Unused places of To are zero, and the length is read from them: s, s, 0 gives a view of two
    // characters. The view points into the table, not at a copy.
    return std::u32string_view(f->To, f->To[2] != 0 ? 3 : f->To[1] != 0 ? 2 : 1);
}

std::u32string CaseFolded(const std::u32string& s)
{
    std::u32string out;
    for (const char32_t c : s) {
        const std::u32string_view f = FoldOf(c);
        if (f.empty()) out += c;
        else out += f;
    }
    return out;
}

std::uint8_t CombiningClassOf(char32_t c)
{
    using folding::CombiningClasses;
    const auto* end = CombiningClasses + folding::CombiningClassCount;
    // The ranges must be sorted and must not overlap: the one before the first that starts after c
    // is then the only one that can hold c. A character in a gap has class 0 and ends a run of
    // marks.
    const auto* r = std::upper_bound(CombiningClasses, end, c,
                                     [](char32_t v, const folding::TCombiningClass& x) { return v < x.First; });
    return r != CombiningClasses && c <= (r - 1)->Last ? (r - 1)->Class : 0;
}

// The character's full decomposition, canonical or also compatibility, appended to out; a
// syllable of Hangul by the rule of its block.
void Decompose(char32_t c, bool compat, std::u32string& out)
{
    constexpr char32_t sBase = 0xAC00, lBase = 0x1100, vBase = 0x1161, tBase = 0x11A7;
    // A syllable is a lead, one of 21 vowels and one of 28 tails, "no tail" included: 588
    // syllables to a lead, 11172 in all, U+AC00 to U+D7A3.
    constexpr char32_t tCount = 28, nCount = 21 * tCount, sCount = 19 * nCount;
    if (c >= sBase && c < sBase + sCount) {
        const char32_t k = c - sBase;
        // For U+D55C, k is 10588: lead 18 (U+1112), vowel 4 / 28 = 0 (U+1161), tail 4 (U+11AB).
        out += lBase + k / nCount;
        out += vBase + k % nCount / tCount;
        // tBase lies one before the first tail, so a remainder of 0 means that the syllable has
        // none.
        if (k % tCount != 0) out += tBase + k % tCount;
        return;
    }
    using folding::Decompositions;
    const auto* end = Decompositions + folding::DecompositionCount;
    const auto* d = std::lower_bound(Decompositions, end, c,
                                     [](const folding::TDecomposition& x, char32_t v) { return x.From < v; });
    // A compatibility entry counts only when asked for: ﬁ stays one character in NFD and becomes f
    // and i in NFKD.
    if (d == end || d->From != c || (d->Compat && !compat)) {
        out += c;
        return;
    }
    // An entry may name characters that decompose further, hence the recursion; no entry may lead
    // back to itself, or it would not end.
    for (std::size_t k = 0; k < d->Length; ++k) Decompose(folding::DecompositionPool[d->At + k], compat, out);
}

// NFD or NFKD: each character decomposed, then the marks of each run in the order of their
// combining classes.
std::u32string Decomposed(const std::u32string& s, bool compat)
{
    std::u32string out;
    for (const char32_t c : s) Decompose(c, compat, out);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t end = i;
        while (end < out.size() && out[end] < RawByte && CombiningClassOf(out[end]) != 0) ++end;
        const auto at = [&](std::size_t k) { return out.begin() + static_cast<std::ptrdiff_t>(k); };
        // The sort must be stable: marks of one class keep their order, since that order tells
        // characters apart, while U+0301 (230) before U+0323 (220) changes places with it.
        if (end - i > 1)
            std::stable_sort(at(i), at(end),
                             [](char32_t a, char32_t b) { return CombiningClassOf(a) < CombiningClassOf(b); });
        i = end == i ? i + 1 : end;
    }
    return out;
}

}  // namespace

// The first byte is read unchecked, so i must be below s.size(). On false i has not moved, but cp
// may hold a half-decoded value.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        len = 4;
    } else {
        // A byte from 0x80 to 0xBF only continues a character, and 0xF8 and above never occur in
        // UTF-8.
        return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        // Each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, é.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses a character written longer than it needs to be (C0 80 gives 0, below 0x80), the
    // surrogates and values past the end of Unicode.
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

// The reverse of DecodeUtf8, without its checks: the caller answers for cp being a character.
void AppendUtf8(std::string& s, char32_t cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsUtf8(std::string_view s)
{
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < s.size())
        if (!DecodeUtf8(s, i, cp)) return false;
    return true;
}

std::string AsUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        char32_t cp = 0;
        if (DecodeUtf8(s, i, cp)) {
            out.append(s.substr(start, i - start));
        } else {
            // Only one byte is taken before decoding is tried again, so a good character after it
            // survives: the lone byte E9 becomes C3 A9. The result can thus be longer than the
            // input.
            AppendUtf8(out, static_cast<unsigned char>(s[i]));
            ++i;
        }
    }
    return out;
}

std::string AsUtf8(const char* s) { return s != nullptr ? AsUtf8(std::string_view(s)) : std::string(); }

std::string CutBytes(const std::string& s, std::size_t maxBytes)
{
    if (s.size() <= maxBytes) return s;
    // s[end] is the first byte cut off; while it continues a character, the cut moves back to that
    // character's start. "aé" (61 C3 A9) cut to 2 bytes gives "a".
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

std::string CutChars(const std::string& s, std::size_t maxChars)
{
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < s.size() && count < maxChars) {
        char32_t cp = 0;
        // A malformed byte counts as one character, so the loop always moves on.
        if (!DecodeUtf8(s, i, cp)) ++i;
        ++count;
    }
    return s.substr(0, i);
}

std::string FoldName(const std::string& name)
{
    // ASCII has no decompositions and folds by lower-casing alone, so this short way gives the
    // same key as the long one without the tables.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out = name;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::u32string s;
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        if (DecodeUtf8(name, i, cp)) s += cp;
        else s += RawByte + static_cast<unsigned char>(name[i++]);
    }
    // The compatibility caseless match of Unicode, as PSPP compares names.
    s = CaseFolded(Decomposed(s, false));
    // The second folding is needed because compatibility decomposition can bring up capitals: ℌ
    // becomes H, and only then h.
    s = CaseFolded(Decomposed(s, true));
    s = Decomposed(s, true);
    std::string out;
    for (const char32_t cp : s) {
        if (cp >= RawByte) out += static_cast<char>(cp - RawByte);
        else AppendUtf8(out, cp);
    }
    return out;
}

bool IsReservedWord(const std::string& name)
{
    static constexpr std::array<std::string_view, 13> words{
        "all", "and", "by", "eq", "ge", "gt", "le", "lt", "ne", "not", "or", "to", "with"};
    const std::string folded = FoldName(name);
    for (std::string_view w : words)
        if (folded == w) return true;
    return false;
}

bool IsValidName(const std::string& name)
{
    // The limit is in bytes, not characters: 32 letters É fill it.
    if (name.empty() || name.size() > MaxNameBytes) return false;
    std::size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(name, i, cp)) return false;
        const bool ok = first ? (IsNameLetter(cp) || cp == '@')
                              : (IsNameLetter(cp) || IsNameDigit(cp) || cp == '.' || cp == '_' ||
                                 cp == '$' || cp == '#' || cp == '@');
        if (!ok) return false;
        first = false;
    }
    return !IsReservedWord(name);
}

}  // namespace kv::sav
