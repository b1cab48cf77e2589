// What tells a file apart from a later version of itself without reading it: its device and
// inode, its size and its modification and change times to the nanosecond. Writing a file in
// place moves its times, replacing it by a rename gives it another inode and change time, and a
// changed modification time (touch) moves the change time too.
//
// One gap remains: a file system stamps times from a clock that moves in ticks (or whole
// seconds), so a file changed twice within one tick, at the same size, keeps every field. A file
// whose change time lies clearly before the clock's present is "settled": any later change stamps
// a later change time, so its identity stays that of its content for as long as it is the same.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace kv {

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0;
    std::int64_t ChangedNanoseconds = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of the regular file a path names (symbolic links followed); false when there is no
// such file, it cannot be reached, or it is no regular file.
bool ReadFileIdentity(const std::string& path, TFileIdentity& identity);

// Whether a file of this identity was settled at the moment now (of the real-time clock). Times
// of whole seconds may come from a file system that keeps no finer ones (or keeps two seconds):
// those must lie two seconds back; finer ones a twentieth of a second, some ticks of the clock.
bool IdentitySettled(const TFileIdentity& identity, const timespec& now);

// A reading of the real-time clock. The program reads the system's; a test hands in a clock of
// its own, so that it says whether a file has settled instead of waiting until it has.
using TRealTimeClock = std::function<timespec()>;
// Whether a file of this identity is settled at the present moment of the clock, the system's
// real-time clock when none is given.
bool IdentitySettledNow(const TFileIdentity& identity, const TRealTimeClock& clock = {});

}  // namespace kv
