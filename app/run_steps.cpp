/*
 * Reads the recode list of a run and words its closing line and start time. The functions share no
 * state and can be called in any order. Parsing works on a copy and hands it over only once the
 * whole text has passed, so a refused text leaves the caller's list as it was.
 */
#include "run_steps.h"

#include <QLocale>
#include <charconv>

#include "controls.h"
#include "rm_format.h"

namespace kv {

bool ParseRecodeList(const std::string& text, TRecodeList& list)
{
    TRecodeList codes{};
    std::int32_t count = 0;
    std::size_t begin = 0;
    // The bound includes the size, so the piece after a closing comma is still visited. Empty text
    // gives one empty piece and succeeds with count 0.
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        std::string token = Trimmed(text.substr(begin, end - begin));
        begin = end + 1;
        if (token.empty()) continue;
        // from_chars takes a minus but no plus.
        if (token[0] == '+') {
            // Demanding a digit here refuses "+-5", which would otherwise pass as -5 once the plus
            // is gone.
            if (token.size() == 1 || !IsDigit(token[1])) return false;
            token.erase(0, 1);
        }
        std::int32_t value = 0;
        const char* first = token.data();
        const char* last = first + token.size();
        const auto [stop, error] = std::from_chars(first, last, value);
        // The error covers numbers too large for 32 bits; the stop position covers trailing
        // characters, as in "3x" or "1.5".
        if (error != std::errc() || stop != last) return false;
        if (count == TRecodeList::High) return false;
        codes[++count] = value;
    }
    codes[0] = count;
    list = codes;
    return true;
}

std::string RecodeListError(const std::string& caption, const std::string& text)
{
    return "Invalid codes in \"" + caption + "\": " + text + "\r\nPls. enter whole numbers separated by commas (at most "
           + IntText(TRecodeList::High) + ").";
}

std::string RunCountsText(std::int32_t errors, std::int32_t warnings)
{
    return IntText(errors) + (errors == 1 ? " error " : " errors ") + IntText(warnings)
           + (warnings == 1 ? " warning " : " warnings ");
}

std::string ElapsedText(const QDateTime& start, const QDateTime& end)
{
    qint64 ms = start.msecsTo(end);
    if (ms < 0) ms = 0;
    const qint64 day = 24LL * 3600 * 1000;
    // 90061007 ms lose one day of 86400000, and the remaining 3661007 give "01:01:01:007".
    ms %= day;
    const auto part = [](qint64 value, int digits) { return FormatIntZeroPad(static_cast<std::int32_t>(value), digits); };
    return part(ms / 3600000, 2) + ":" + part(ms / 60000 % 60, 2) + ":" + part(ms / 1000 % 60, 2) + ":"
           + part(ms % 1000, 3);
}

std::string RunStartText(const QDateTime& moment)
{
    const QLocale locale;
    // The long time format of a Windows desktop names no time zone; Qt's adds one.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return Ss(locale.toString(moment.date(), QLocale::ShortFormat)) + " "
           + Ss(locale.toString(moment.time(), timeFormat.trimmed()));
}

}  // namespace kv
