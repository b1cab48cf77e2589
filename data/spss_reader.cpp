#include "spss_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <string_view>

#include "spssio.h"

extern char** environ;

namespace kv::sav {

namespace {

// An answer beyond this is no answer of a file the program can use: 5000 cases of 70 numbers
// take under 3 MB. It bounds what a reader can make us hold.
constexpr std::size_t MaxAnswerBytes = std::size_t{512} << 20;

struct TReaderSettings {
    std::mutex Lock;
    std::string Path;
    double TimeLimit = 300;
};

TReaderSettings& Settings()
{
    static TReaderSettings settings;
    return settings;
}

std::string ExecutableFolder()
{
    static const std::string folder = [] {
        std::string path(4096, '\0');
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::string(".");
        path.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }();
    return folder;
}

double Now()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A descriptor that is closed when it goes out of scope.
class TFd {
public:
    TFd() = default;
    ~TFd() { Reset(-1); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// A pipe whose ends lie above the standard descriptors (a window process may run without them),
// so that neither is taken by the reader's standard input or output, and neither is inherited by
// any other child.
bool MakePipe(TFd& readEnd, TFd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    for (int& fd : fds) {
        if (fd >= 3) continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    if (readEnd.Get() < 0 || writeEnd.Get() < 0) return false;
    // A larger pipe takes a 5000 x 70 answer in a few reads.
    ::fcntl(readEnd.Get(), F_SETPIPE_SZ, 1 << 20);
    return true;
}

struct TSpawnSetup {
    posix_spawn_file_actions_t Actions{};
    posix_spawnattr_t Attributes{};
    TSpawnSetup()
    {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attributes);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

// Starts the reader with its answer going into writeEnd: its standard input reads nothing, its
// standard error is ours, no other descriptor of ours reaches it, and it starts with no signal
// blocked or ignored whatever the window process did with them.
bool StartReader(const std::string& reader, const std::string& path, std::int64_t maxCases,
                 int writeEnd, pid_t& pid)
{
    TSpawnSetup setup;
    if (posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd, 1) != 0 ||
        posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0) != 0)
        return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3) != 0) return false;
#endif
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (posix_spawnattr_setsigmask(&setup.Attributes, &none) != 0 ||
        posix_spawnattr_setsigdefault(&setup.Attributes, &all) != 0 ||
        posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return false;
    char count[24];
    const auto end = std::to_chars(count, count + sizeof count - 1, maxCases).ptr;
    *end = '\0';
    std::string program = reader;
    std::string file = path;
    char* argv[] = {program.data(), count, file.data(), nullptr};
    return posix_spawn(&pid, reader.c_str(), &setup.Actions, &setup.Attributes, argv, environ) == 0;
}

// Reads exactly size bytes of the answer before the deadline: Ok, or End when the answer ended
// before the first of them, or Fail.
enum class TReadResult { Ok, End, Fail };

TReadResult ReadExactly(int fd, char* into, std::size_t size, double deadline)
{
    std::size_t done = 0;
    while (done < size) {
        const double left = deadline - Now();
        if (left <= 0) return TReadResult::Fail;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min(left * 1000.0 + 1.0, 60000.0)));
        if (ready < 0 && errno != EINTR) return TReadResult::Fail;
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return TReadResult::Fail;
        }
        if (n == 0) return done == 0 ? TReadResult::End : TReadResult::Fail;
        done += static_cast<std::size_t>(n);
    }
    return TReadResult::Ok;
}

// Reads and checks the answer piece by piece as the reader sends it; true when it came whole
// and nothing followed it. The decoder tells what it held.
bool ReadAnswer(int fd, double deadline, TAnswerDecoder& decoder, std::size_t& bytes)
{
    char head[AnswerHeadBytes];
    if (ReadExactly(fd, head, sizeof head, deadline) != TReadResult::Ok ||
        !decoder.Head(std::string_view(head, sizeof head)))
        return false;
    bytes = sizeof head;
    std::string payload;
    while (!decoder.Done()) {
        char pieceHead[PieceHeadBytes];
        char tag = 0;
        std::uint32_t length = 0;
        if (ReadExactly(fd, pieceHead, sizeof pieceHead, deadline) != TReadResult::Ok ||
            !decoder.PieceLength(std::string_view(pieceHead, sizeof pieceHead), tag, length))
            return false;
        bytes += sizeof pieceHead + length;
        if (bytes > MaxAnswerBytes) return false;
        if (payload.size() < length) payload.resize(length);
        if (ReadExactly(fd, payload.data(), length, deadline) != TReadResult::Ok ||
            !decoder.Piece(tag, std::string_view(payload.data(), length)))
            return false;
    }
    char extra = 0;
    return ReadExactly(fd, &extra, 1, deadline) == TReadResult::End;
}

// Waits for the reader to end; at the deadline, or at once when stop is set, it is killed.
void Reap(pid_t pid, double deadline, bool stop, TReaderRun& run)
{
    if (stop) {
        ::kill(pid, SIGKILL);
        run.KilledByUs = true;
    }
    long pause = 10000;  // nanoseconds: the reader is ending as its answer ends; up to 1 ms
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, run.KilledByUs ? 0 : WNOHANG);
        if (r == pid) {
            run.WaitStatus = status;
            return;
        }
        if (r < 0 && errno != EINTR) {
            run.WaitStatus = -1;  // reaped elsewhere: nothing tells how it ended
            return;
        }
        if (r == 0 && Now() > deadline) {
            ::kill(pid, SIGKILL);
            run.KilledByUs = true;
            continue;
        }
        timespec t{0, pause};
        ::nanosleep(&t, nullptr);
        pause = std::min(pause + pause / 2, 1000000L);
    }
}

}  // namespace

std::string ReaderPath()
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    return s.Path.empty() ? ExecutableFolder() + "/kv_sav_reader" : s.Path;
}

void SetReaderPath(const std::string& path)
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    s.Path = path;
}

double ReaderTimeLimit()
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    return s.TimeLimit;
}

void SetReaderTimeLimit(double seconds)
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    s.TimeLimit = seconds;
}

std::int32_t ParseInReader(const std::string& path, std::int64_t maxCases, TSavContent& content,
                           TReaderRun* run)
{
    TReaderRun local;
    TReaderRun& r = run != nullptr ? *run : local;
    r = TReaderRun{};
    // Only a regular file can be a system file; a pipe or a device could keep a reader waiting.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return SPSS_FILE_OERROR;
    if (!S_ISREG(st.st_mode)) return SPSS_INVALID_FILE;

    TFd readEnd;
    TFd writeEnd;
    if (!MakePipe(readEnd, writeEnd)) return SPSS_NO_READER;
    pid_t pid = 0;
    const bool started = StartReader(ReaderPath(), path, maxCases, writeEnd.Get(), pid);
    writeEnd.Reset(-1);  // the reader holds the only write end now: its end is our end of file
    if (!started) return SPSS_NO_READER;
    r.Started = true;

    const double deadline = Now() + ReaderTimeLimit();
    TAnswerDecoder decoder(maxCases);
    const bool answered = ReadAnswer(readEnd.Get(), deadline, decoder, r.AnswerBytes);
    readEnd.Reset(-1);
    // A reader whose answer went wrong is stopped rather than waited for.
    Reap(pid, deadline, !answered, r);
    r.PeakKilobytes = decoder.PeakKilobytes();
    if (!answered || r.KilledByUs || !WIFEXITED(r.WaitStatus) || WEXITSTATUS(r.WaitStatus) != 0)
        return SPSS_FILE_DAMAGED;
    const std::int32_t result = decoder.Result();
    if (result == SPSS_OK) content = std::move(decoder.Content());
    return result;
}

}  // namespace kv::sav
