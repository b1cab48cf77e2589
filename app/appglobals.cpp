/*
 * Holds the program's global variables and a few pure helpers that compute values from their
 * arguments alone. The three form pointers start as null, so code that runs before the forms exist
 * must not follow them. The helpers turn a clock moment into fixed-width stamps or a day number,
 * build the separator table and choose the history path; they return their results and leave the
 * globals alone.
 */
#include "appglobals.h"

#include <cmath>

#include "rm_format.h"

namespace kv {

TMainForm* MainForm = nullptr;
THistForm* HistForm = nullptr;
Topenform* openform = nullptr;
std::int32_t EditionNumber = 100;
bool LogMcRows = false;
std::string HistoryFileName;
TLrtSettings LrtSettings;
std::bitset<256> AsciiSeparatorChars;

std::bitset<256> AsciiSeparatorSet()
{
    std::bitset<256> set;
    set.set();
    // Both ends are included, so keep('-', '.') clears just the codes 45 and 46. Codes 128 to 255
    // are not cleared, so they count as separators.
    auto keep = [&set](int from, int to) {
        for (int c = from; c <= to; ++c) set.reset(static_cast<std::size_t>(c));
    };
    keep(16, 25);
    keep(',', ',');
    keep('-', '.');
    keep('0', '9');
    keep('A', 'Z');
    keep('_', '_');
    keep('a', 'z');
    return set;
}

std::string TimeStamp12(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return FormatIntZeroPad(d.year() % 100, 2) + FormatIntZeroPad(d.month(), 2) + FormatIntZeroPad(d.day(), 2)
           + FormatIntZeroPad(t.hour(), 2) + FormatIntZeroPad(t.minute(), 2) + FormatIntZeroPad(t.second(), 2);
}

std::string DateStamp8(const QDateTime& moment)
{
    const QDate d = moment.date();
    return FormatIntZeroPad(d.year(), 4) + FormatIntZeroPad(d.month(), 2) + FormatIntZeroPad(d.day(), 2);
}

std::int64_t DayCountRounded(const QDateTime& moment)
{
    // 30 December 1899 is day 0. Noon on 1 January 1900 gives 2.5 and rounds to 2; noon a day
    // later gives 3.5 and rounds to 4.
    const std::int64_t days = moment.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    const QTime t = moment.time();
    // Whole milliseconds of the day keep the fraction exact enough for the halves to be seen.
    const long double fraction = static_cast<long double>(t.msecsSinceStartOfDay()) / 86400000.0L;
    return static_cast<std::int64_t>(std::nearbyint(static_cast<long double>(days) + fraction));
}

std::string HistoryFilePath(const std::string& exeFolder, bool exeFolderWritable, const std::string& dataFolder)
{
    // An empty data folder leaves the executable's folder as the choice, even when that is not
    // writable.
    std::string folder = exeFolderWritable || dataFolder.empty() ? exeFolder : dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "kv.hst";
}

}  // namespace kv
