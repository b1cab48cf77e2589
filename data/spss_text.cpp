#include "spss_text.h"

#include <array>

namespace kv::sav {

namespace {

constexpr std::size_t MaxNameBytes = 64;

bool IsNameLetter(char32_t cp)
{
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
           (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

bool IsNameDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }

}  // namespace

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
        return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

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
        if (!DecodeUtf8(s, i, cp)) ++i;
        ++count;
    }
    return s.substr(0, i);
}

std::string FoldName(const std::string& name)
{
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(name, i, cp)) {
            out += name[i++];
            continue;
        }
        if (cp >= 'a' && cp <= 'z') cp -= 0x20;
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 0x20;
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsReservedWord(const std::string& name)
{
    static constexpr std::array<std::string_view, 13> words{
        "ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"};
    const std::string folded = FoldName(name);
    for (std::string_view w : words)
        if (folded == w) return true;
    return false;
}

bool IsValidName(const std::string& name)
{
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
