// Parsing a file in the reader program (kv_sav_reader), a process of its own with limits on
// memory and processor time: a damaged file that trips ReadStat up takes down that process only.
// The reader runs as a service, started once, that forks a fresh child for every file; a reader
// that cannot run as one (or a service that failed) is started anew for each file instead.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "spss_content.h"

namespace kv::sav {

// How the last run of the reader went, for tests and benchmarks.
struct TReaderRun {
    bool Started = false;
    int WaitStatus = 0;             // as waitpid gives it
    bool KilledByUs = false;        // over the time limit, or its answer went wrong
    std::uint64_t PeakKilobytes = 0;  // the reader's largest resident size, as it tells it
    std::size_t AnswerBytes = 0;
    // Why the file could not be read, in a sentence for the user: the reader's own reason, or
    // what became of the reader; empty after a success.
    std::string Failure;
};

// The reader program in use: the one set, else kv_sav_reader beside the running executable.
// Setting it starts its service at once.
std::string ReaderPath();
void SetReaderPath(const std::string& path);
// The process of the service this process runs; -1 when there is none.
pid_t ReaderServicePid();
// Seconds of wall-clock time a reader may take before it is stopped (a reader stuck on a file
// that never ends); the default is generous, tests shorten it.
double ReaderTimeLimit();
void SetReaderTimeLimit(double seconds);

// How many readers this process has set to parse a file (children of the service or one-shot
// readers), for tests and benchmarks that tell a parse from a read served otherwise.
std::uint64_t ReaderStarts();

// Parses the file in the reader program, keeping at most maxCases cases: the result code of the
// parse, SPSS_FILE_DAMAGED when the reader died, ran over a limit or answered malformed, and
// SPSS_NO_READER when it could not be started; why, on failure, in run->Failure.
std::int32_t ParseInReader(const std::string& path, std::int64_t maxCases, TSavContent& content,
                           TReaderRun* run = nullptr);

}  // namespace kv::sav
