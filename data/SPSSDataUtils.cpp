/*
 * Turns result codes of the SPSS I/O layer into user texts and exceptions, and converts date-times
 * to and from the seconds that SPSS files hold. The conversions split a value into calendar or
 * clock fields on one side and let the layer's convert calls do the SPSS side. Each of those calls
 * goes through CheckSpssResult, so a value the layer refuses surfaces as EspssDataError, not as a
 * wrong number. No state is kept between calls.
 */
#include "SPSSDataUtils.h"

#include <cmath>

#include "kv_core.h"
#include "spss_calendar.h"
#include "spssio.h"

namespace kv {

std::string SpssErrorText(std::int32_t result)
{
    switch (result) {
    case 0: return "No Error";
    case 1: return "Error Opening File. The file you specified may not exist or may be corrupted.";
    case 2: return "File Write Error";
    case 3: return "Error reading file";
    case 4: return "File table is full (too many open SPSS data files)";
    case 5: return "The file handle is not valid";
    case 6: return "File is not a valid SPSS data file";
    case 7: return "Insufficient memory to perform requested operation";
    case 8: return "File is open for reading or appending, not writing";
    case 9: return "File is open for writing, not reading";
    case 10: return "The variable name is not valid";
    case 12: return "A variable with the given name does not exist";
    case 14: return "The variable is not numeric";
    case 15: return "The variable is numeric";
    case 16: return "The variable is a long string (length > 8)";
    case 18: return "Invalid missing values specification ( missingFormat is not in the range 0-3)";
    case 19: return "Invalid compression switch (other than 0 or 1)";
    case 20: return "The print format specification is invalid or is incompatible with the variable type";
    case 22: return "An invalid date value has been encountered.";
    case 23: return "An invalid time value has been encountered.";
    case 30: return "The SPSS Dictionary has already been written with 'spssCommitHeader'";
    case 31:
        return "The SPSS Dictionary of the output file has not yet been written with the "
               "'spssCommitHeader' procedure";
    case 33: return "File is not a valid SPSS data file (no type 2 record)";
    case 45: return "The date variable information is invalid";
    case 46: return "File is not a valid SPSS data file (missing type 999 record)";
    case 47: return "Illegal string value: A variable value was longer than the length of the variable";
    case 51: return "Internal data structures of the SPSS DLL are invalid. This signals an error in the DLL.";
    case 54: return "Cannot open or write to temporary file";
    case 55: return "The prerequisite procedure 'spssSetDEWFirst' was never called";
    case SPSS_FILE_DAMAGED: return "The file is damaged or unreadable";
    case SPSS_TEXT_NUL: return "A string value or label holds a zero byte, which an SPSS file cannot store";
    case SPSS_NO_READER: return "The reader of SPSS files (kv_sav_reader) could not be started";
    // These codes are listed apart from the default so that they give an empty text, not "Unknown
    // Error."; SpssResultText tests for that emptiness and shows code 11, for instance, as "result
    // code 11".
    case 11: case 13: case 17: case 21: case 24: case 27: case 28:
    case 41: case 48: case 49: case 50: case 52: case 53: case 56:
        return "";
    default: return "Unknown Error.";
    }
}

std::string SpssResultText(std::int32_t result)
{
    std::string text = SpssErrorText(result);
    return text.empty() ? "result code " + std::to_string(result) : text;
}

void CheckSpssResult(std::int32_t result)
{
    // Zero and negative results pass silently. Code 22 raises "SPSS Data Error: An invalid date
    // value has been encountered."
    if (result > 0) throw EspssDataError("SPSS Data Error: " + SpssResultText(result));
}

namespace {

// Beyond this many days from 1899 no calendar date is meant; the library refuses it then.
constexpr double DateTimeDayLimit = 10000000.0;

}  // namespace

double DateTimeToSpssDate(TDateTime dt)
{
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    // A value that is not finite or lies too far out leaves day, month and year at 0, which is no
    // date, and so goes on to the layer's own check. The bound also keeps the casts below within
    // range.
    if (std::isfinite(dt) && std::fabs(dt) < DateTimeDayLimit) {
        // Truncation toward zero, not floor, fits values before the epoch: -1.25 gives day -1, 29
        // December 1899, where floor would give the 28th.
        const auto days = static_cast<std::int64_t>(std::trunc(dt));
        const spsscal::TCivilDate d = spsscal::CivilFromDays(days + spsscal::DateTimeEpochDays);
        year = static_cast<std::int32_t>(d.Year);
        month = static_cast<std::int32_t>(d.Month);
        day = static_cast<std::int32_t>(d.Day);
    }
    double result = 0;
    CheckSpssResult(spssConvertDate(day, month, year, result));
    return result;
}

double DateTimeToSpssTime(TDateTime dt)
{
    // Stays -1 for a value that is not finite, so that it cannot pass for midnight.
    std::int32_t hour = -1;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    if (std::isfinite(dt)) {
        // The time of day in whole milliseconds, as the class library decodes it.
        const auto ms = static_cast<std::int64_t>(
            RoundHalfEven(static_cast<long double>(std::fabs(dt - std::trunc(dt))) * 86400000.0L));
        // Working from rounded milliseconds keeps a fraction stored a hair below a whole second
        // from losing that second. For -1.25 the fraction 0.25 gives 21600000 ms, hour 6.
        hour = static_cast<std::int32_t>(ms / 3600000);
        minute = static_cast<std::int32_t>(ms / 60000 % 60);
        second = static_cast<std::int32_t>(ms / 1000 % 60);
    }
    double result = 0;
    CheckSpssResult(spssConvertTime(0, hour, minute, second, result));
    return result;
}

TDateTime SpssDateToDateTime(double date)
{
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    CheckSpssResult(spssConvertSPSSDate(day, month, year, date));
    // Undoes the epoch shift of DateTimeToSpssDate: 31 December 1899 gives 1.
    return static_cast<double>(spsscal::DaysFromCivil(year, month, day) - spsscal::DateTimeEpochDays);
}

TDateTime SpssTimeToDateTime(double time)
{
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    double seconds = 0;
    CheckSpssResult(spssConvertSPSSTime(day, hour, minute, seconds, time));
    // Seconds that round up to 60 carry into the minute instead of failing.
    const auto wholeSeconds = static_cast<double>(RoundHalfEven(static_cast<long double>(seconds)));
    // The day is left out, so 25 hours come back as 1 hour. Summing in seconds does the carry:
    // 1:30:59.6 becomes 3600 + 1800 + 60 = 5460 seconds, which is 1:31:00.
    return (hour * 3600.0 + minute * 60.0 + wholeSeconds) / 86400.0;
}

}  // namespace kv
