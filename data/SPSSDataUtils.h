// The exceptions of the SPSS data-file component, the texts of the I/O layer's result codes and
// the conversions between our date-time values and the dates and times of SPSS files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kv {

// Failures of the SPSS data-file component. They carry the text the user is shown.
class EspssDataError : public std::runtime_error {
public:
    explicit EspssDataError(const std::string& message) : std::runtime_error(message) {}
};

class EspssBadFileMode : public std::runtime_error {
public:
    explicit EspssBadFileMode(const std::string& message) : std::runtime_error(message) {}
};

class EspssFileExistError : public std::runtime_error {
public:
    explicit EspssFileExistError(const std::string& message) : std::runtime_error(message) {}
};

// A date-time value as the window's class library keeps it: days since 30 December 1899, the
// time of day as the fraction. Before that day the integer part counts back while the fraction
// still runs forward (-1.25 is 29 December 1899, 06:00).
using TDateTime = double;

// The user's text for a result code of the SPSS I/O layer.
std::string SpssErrorText(std::int32_t result);
// The text a message shows for a result: its text, or "result code N" where the text is empty,
// so that no message ends in nothing.
std::string SpssResultText(std::int32_t result);

// A positive (error) result raises EspssDataError "SPSS Data Error: " + its text.
void CheckSpssResult(std::int32_t result);

// SPSS dates count seconds from 14 October 1582; SPSS times count seconds.
double DateTimeToSpssDate(TDateTime dt);    // the time of day is dropped
double DateTimeToSpssTime(TDateTime dt);    // the time of day only, milliseconds dropped
TDateTime SpssDateToDateTime(double date);  // the time of day is dropped
TDateTime SpssTimeToDateTime(double time);  // whole seconds, the day count dropped

}  // namespace kv
