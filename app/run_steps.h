// Small pieces of the analysis run that need no window: the recode lists of the dichotomisation,
// the texts of the closing line and the start time of the listing header.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <string>

#include "rm_record.h"

namespace kv {

// The codes of a recode box: whole numbers separated by commas, with an optional sign; blanks
// around a code and empty places ("1,,2," or a closing comma) are ignored. False, with the list
// left alone, for anything else or for more codes than the list holds (63). List[0] gets the
// count.
bool ParseRecodeList(const std::string& text, TRecodeList& list);
// The message that refuses a run over the text of the recode box with that caption.
std::string RecodeListError(const std::string& caption, const std::string& text);

// "2 errors 1 warning ": the counts of the closing line and of the status bar.
std::string RunCountsText(std::int32_t errors, std::int32_t warnings);
// The time a run took as "hh:nn:ss:zzz"; the hours of a run of a day or more wrap at 24.
std::string ElapsedText(const QDateTime& start, const QDateTime& end);
// The start of a run as the listing header shows it: the short date and the long time of the
// user's locale.
std::string RunStartText(const QDateTime& moment);

}  // namespace kv
