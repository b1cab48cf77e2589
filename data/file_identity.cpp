/*
 * Records a regular file's identity from stat and judges whether its last change lies far enough
 * back for a further change to get a different time stamp. IdentitySettledNow supplies the time
 * and leaves the judgement to IdentitySettled.
 */
#include "file_identity.h"

#include <sys/stat.h>

namespace kv {

namespace {

constexpr std::int64_t NanosecondsPerSecond = 1000000000;
constexpr std::int64_t WholeSecondMargin = 2 * NanosecondsPerSecond;
constexpr std::int64_t FineMargin = NanosecondsPerSecond / 20;

}  // namespace

bool ReadFileIdentity(const std::string& path, TFileIdentity& identity)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes; on failure identity stays
    // untouched.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity.Device = st.st_dev;
    identity.Inode = st.st_ino;
    identity.Size = static_cast<std::int64_t>(st.st_size);
    identity.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    identity.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    identity.ChangedSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    identity.ChangedNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return true;
}

bool IdentitySettled(const TFileIdentity& identity, const timespec& now)
{
    // Every change of content moves the change time; the modification time can be set back.
    const bool wholeSeconds = identity.ChangedNanoseconds == 0 && identity.ModifiedNanoseconds == 0;
    // Two zero nanosecond fields are taken as a sign of stamps in whole seconds, which need 2 s
    // instead of 50 ms.
    const std::int64_t margin = wholeSeconds ? WholeSecondMargin : FineMargin;
    // In seconds first, so that no product overflows for times far off.
    const std::int64_t nowSeconds = static_cast<std::int64_t>(now.tv_sec);
    const std::int64_t apart = nowSeconds - identity.ChangedSeconds;
    if (apart > 3) return true;
    if (apart < -3) return false;
    // With now at 12.010 s and the change at 11.980 s, 1000 ms less 970 ms gives 30 ms, under 50
    // ms, so not settled.
    const std::int64_t nanoseconds =
        apart * NanosecondsPerSecond + (static_cast<std::int64_t>(now.tv_nsec) - identity.ChangedNanoseconds);
    return nanoseconds >= margin;
}

bool IdentitySettledNow(const TFileIdentity& identity, const TRealTimeClock& clock)
{
    timespec now{};
    if (clock)
        now = clock();
    else
        ::clock_gettime(CLOCK_REALTIME, &now);
    return IdentitySettled(identity, now);
}

}  // namespace kv
