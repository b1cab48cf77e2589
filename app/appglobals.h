// The process-wide state of the window's unit and the stamps that the start-up derives from one
// moment of the clock.
#pragma once

#include <QDateTime>
#include <bitset>
#include <cstdint>
#include <string>

#include "rm_record.h"

namespace kv {

class TMainForm;
class THistForm;
class Topenform;

// The first form created is the main window; the two dialogs follow it.
extern TMainForm* MainForm;
extern THistForm* HistForm;
extern Topenform* openform;

// 100 the standard build, 0 developer mode.
extern std::int32_t EditionNumber;
// Set only by the job language: each run then appends a row to the Monte Carlo grid.
extern bool LogMcRows;
extern std::string HistoryFileName;
// The bootstrap options of the likelihood-ratio tests: written by each run, passed on by its
// split tests.
extern TLrtSettings LrtSettings;
// One bit per 8-bit character: set for the characters that separate values in text data.
extern std::bitset<256> AsciiSeparatorChars;

// Every character but the value characters (16 to 25, ",", "-", ".", digits, letters, "_").
std::bitset<256> AsciiSeparatorSet();

// "yymmddhhnnss" of a local time.
std::string TimeStamp12(const QDateTime& moment);
// "yyyymmdd" of a local time.
std::string DateStamp8(const QDateTime& moment);
// Days since 30 December 1899 with the time of day as fraction, rounded half to even.
std::int64_t DayCountRounded(const QDateTime& moment);

// The history file beside the executable when its folder is writable, else in the user's
// application data folder.
std::string HistoryFilePath(const std::string& exeFolder, bool exeFolderWritable, const std::string& dataFolder);

}  // namespace kv
