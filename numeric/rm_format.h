// The missing marker and the fixed-width number texts of every listing, log line and grid cell,
// and the two parsers of option boxes. Pure functions; the decimal point is always ".".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kv_core.h"

namespace kv {

bool IsMissing(long double x);
long double MissingToZero(long double x);

std::string PadLeft(const std::string& s, std::int32_t width);
std::string PadLeftZero(const std::string& s, std::int32_t width);
std::string RepeatChar(char ch, std::int32_t n);
// s without the blanks at either end.
std::string TrimBlanks(const std::string& s);

// Fixed point with exactly `decimals` decimals, right-justified in width and never cut; "." for the
// marker itself, "+inf."/"-inf." for a text holding 2147483647, exponent form from 2^120 on.
std::string FormatExt(long double x, std::int32_t width, std::int32_t decimals);
// As FormatExt without the infinity rule, with a leading units "0" blanked (".73"); width must be
// at least decimals + 2, otherwise a range error.
std::string FormatExtNoLeadZero(long double x, std::int32_t width, std::int32_t decimals);
std::string FormatInt(std::int32_t width, std::int64_t value);

// Appends the fields of a fixed-width table line in turn. A field whose text fills or overflows its
// width would touch the one before it ("t-value15562.406"); one blank then keeps the two apart.
// Lines whose fields all fit come out exactly as plain concatenation gives them.
std::string& AppendFields(std::string& line, std::initializer_list<std::string_view> fields);
std::string JoinFields(std::initializer_list<std::string_view> fields);
// An integer without padding ("(-)" for the missing marker).
inline std::string IntText(std::int64_t value) { return FormatInt(0, value); }
std::string FormatIntZeroPad(std::int32_t value, std::int32_t width);
std::string FormatHex(std::int32_t value, std::int32_t digits);

// The decimal separator that ParseFloat honours besides ".": one program-wide setting, read once
// at start-up from the user's locale (InitDecimalSeparator) or set by the caller.
extern char DecimalSeparator;
void InitDecimalSeparator();

// The value of s (blanks around it allowed), with "." or DecimalSeparator as the point; the
// marker when s does not convert or lies beyond the extended range; a value too small for the
// range gives 0.
long double ParseFloat(const std::string& s);
// The 32-bit value of s (decimal, or hexadecimal after "$", "x" or "0x"); the integer marker
// when s does not convert.
std::int32_t ParseInt(const std::string& s);
bool IsDigit(char ch);
// As ParseInt, for boxes whose text must be an integer: any other text raises the conversion
// error with the message "'<text>' is not a valid integer value".
std::int32_t StrToIntChecked(const std::string& s);
// s without the blanks and control characters at either end.
std::string Trimmed(const std::string& s);

}  // namespace kv
