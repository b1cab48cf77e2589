// The missing marker and the fixed-width number texts of every listing, log line and grid cell,
// and the two parsers of option boxes. Pure functions; the decimal point is always ".".
#pragma once

#include <cstdint>
#include <string>

#include "kv_core.h"

namespace kv {

bool IsMissing(long double x);
long double MissingToZero(long double x);

std::string PadLeft(const std::string& s, std::int32_t width);
std::string PadLeftZero(const std::string& s, std::int32_t width);
std::string RepeatChar(char ch, std::int32_t n);

std::string FormatExt(long double x, std::int32_t width, std::int32_t decimals);
std::string FormatExtNoLeadZero(long double x, std::int32_t width, std::int32_t decimals);
std::string FormatInt(std::int32_t width, std::int64_t value);
std::string FormatIntZeroPad(std::int32_t value, std::int32_t width);
std::string FormatHex(std::int32_t value, std::int32_t digits);

// The decimal separator that ParseFloat honours besides ".": one program-wide setting, read once
// at start-up from the user's locale (InitDecimalSeparator) or set by the caller.
extern char DecimalSeparator;
void InitDecimalSeparator();

long double ParseFloat(const std::string& s);
std::int32_t ParseInt(const std::string& s);
bool IsDigit(char ch);

}  // namespace kv
