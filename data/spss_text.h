// Texts of SPSS files: UTF-8 checks and repairs, cutting without splitting a character, and the
// rules for variable names. Shared by the I/O layer, the reader program and the grid writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::sav {

// Decodes one UTF-8 character at s[i] and moves i past it; false for a malformed sequence.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp);
void AppendUtf8(std::string& s, char32_t cp);
// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view s);

// The text as UTF-8: a byte that begins no well-formed character stands for the Latin-1
// character of its value. Texts of files that declare no encoding come through ReadStat as they
// stand, and a file written with malformed text could not be read back.
std::string AsUtf8(std::string_view s);
std::string AsUtf8(const char* s);

// The text cut to at most maxBytes bytes, never inside a character.
std::string CutBytes(const std::string& s, std::size_t maxBytes);
// The text cut to at most maxChars characters.
std::string CutChars(const std::string& s, std::size_t maxChars);

// The name as PSPP tells names apart: folded in case and decomposed, every character of Unicode
// (Имя and ИМЯ, straße and STRASSE, ﬁle and FILE are one name); a byte that begins no character of
// UTF-8 stays as it is. For comparisons only: the key is no name to show.
std::string FoldName(const std::string& name);
// ALL AND BY EQ GE GT LE LT NE NOT OR TO WITH, in any case.
bool IsReservedWord(const std::string& name);
// A letter or "@" first, then letters, digits and . _ $ # @; at most 64 bytes; no reserved word.
// Letters are those of ASCII and of Latin-1.
bool IsValidName(const std::string& name);

}  // namespace kv::sav
