#include "spss_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "spssio.h"

extern char** environ;

namespace kv::sav {

namespace {

// An answer beyond this is no answer of a file the program can use: 5000 cases of 70 numbers
// take under 3 MB. It bounds what a reader can make us hold.
constexpr std::size_t MaxAnswerBytes = std::size_t{512} << 20;
// A service that has not said hello by then never will.
constexpr double ServiceStartSeconds = 5;

// The reader service: the reader program started once as a service, which forks a fresh child
// for every file (it runs no thread of its own, so its children start sound). A file costs a
// fork instead of starting a program.
struct TService {
    pid_t Pid = -1;
    pid_t Owner = -1;  // the process that started it: a forked copy of ours starts its own
    int Control = -1;  // our end of its socket
    std::string Reader;
    bool Refused = false;  // that reader did not come up as a service: files go to one-shot readers
};

struct TReaderSettings {
    std::mutex Lock;  // held for a whole request to the service: one file at a time
    std::string Path;
    double TimeLimit = 300;
    TService Service;
    std::atomic<std::uint64_t> Starts{0};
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

std::string PathOf(const TReaderSettings& s)
{
    return s.Path.empty() ? ExecutableFolder() + "/kv_sav_reader" : s.Path;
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
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Both descriptors moved above the standard ones and the descriptor a service gets (a window
// process may run without standard descriptors), so that a child's standard input, output or
// service socket never takes one of them.
bool RaiseDescriptors(int (&fds)[2], TFd& first, TFd& second)
{
    for (int& fd : fds) {
        if (fd >= 4) continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 4);
        ::close(fd);
        fd = moved;
    }
    first.Reset(fds[0]);
    second.Reset(fds[1]);
    return first.Get() >= 0 && second.Get() >= 0;
}

bool MakePipe(TFd& readEnd, TFd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0 || !RaiseDescriptors(fds, readEnd, writeEnd)) return false;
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

// Starts the reader with args; fd becomes descriptor target in it (1: the answer of a one-shot
// reader; 3: the socket of a service, whose standard output reads nowhere). Its standard input
// reads nothing, its standard error is ours, no other descriptor of ours reaches it, and it
// starts with no signal blocked or ignored whatever the window process did with them. A service
// leads a process group of its own, so that it goes together with the child it runs.
bool StartReader(const std::string& reader, std::vector<std::string> args, int fd, int target, pid_t& pid)
{
    TSpawnSetup setup;
    if (posix_spawn_file_actions_adddup2(&setup.Actions, fd, target) != 0 ||
        posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
        (target != 1 && posix_spawn_file_actions_addopen(&setup.Actions, 1, "/dev/null", O_WRONLY, 0) != 0))
        return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (posix_spawn_file_actions_addclosefrom_np(&setup.Actions, std::max(target, 2) + 1) != 0) return false;
#endif
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (target != 1) flags |= POSIX_SPAWN_SETPGROUP;
    if (posix_spawnattr_setsigmask(&setup.Attributes, &none) != 0 ||
        posix_spawnattr_setsigdefault(&setup.Attributes, &all) != 0 ||
        posix_spawnattr_setpgroup(&setup.Attributes, 0) != 0 ||
        posix_spawnattr_setflags(&setup.Attributes, flags) != 0)
        return false;
    std::string program = reader;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return posix_spawn(&pid, reader.c_str(), &setup.Actions, &setup.Attributes, argv.data(), environ) == 0;
}

// Waits until fd can be read or the deadline passes.
bool WaitReadable(int fd, double deadline)
{
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min(left * 1000.0 + 1.0, 60000.0)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Reads exactly size bytes of the answer before the deadline: Ok, or End when the answer ended
// before the first of them, or Fail.
enum class TReadResult { Ok, End, Fail };

TReadResult ReadExactly(int fd, char* into, std::size_t size, double deadline)
{
    std::size_t done = 0;
    while (done < size) {
        if (!WaitReadable(fd, deadline)) return TReadResult::Fail;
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

// How the reading of an answer ended: whole with nothing after it; cut off because the reader
// ended (it is gone, nothing to stop); or broken off by us (malformed, too large, too late: the
// reader may still run).
enum class TAnswerEnd { Whole, ReaderEnded, BrokenOff };

// Reads and checks the answer piece by piece as the reader sends it. The decoder tells what it
// held.
TAnswerEnd ReadAnswer(int fd, double deadline, TAnswerDecoder& decoder, std::size_t& bytes)
{
    auto ended = [](TReadResult r) { return r == TReadResult::End ? TAnswerEnd::ReaderEnded : TAnswerEnd::BrokenOff; };
    char head[AnswerHeadBytes];
    TReadResult r = ReadExactly(fd, head, sizeof head, deadline);
    if (r != TReadResult::Ok) return ended(r);
    if (!decoder.Head(std::string_view(head, sizeof head))) return TAnswerEnd::BrokenOff;
    bytes = sizeof head;
    std::string payload;
    while (!decoder.Done()) {
        char pieceHead[PieceHeadBytes];
        char tag = 0;
        std::uint32_t length = 0;
        r = ReadExactly(fd, pieceHead, sizeof pieceHead, deadline);
        if (r != TReadResult::Ok) return ended(r);
        if (!decoder.PieceLength(std::string_view(pieceHead, sizeof pieceHead), tag, length))
            return TAnswerEnd::BrokenOff;
        bytes += sizeof pieceHead + length;
        if (bytes > MaxAnswerBytes) return TAnswerEnd::BrokenOff;
        if (payload.size() < length) payload.resize(length);
        r = ReadExactly(fd, payload.data(), length, deadline);
        if (r != TReadResult::Ok) return r == TReadResult::End ? TAnswerEnd::ReaderEnded : TAnswerEnd::BrokenOff;
        if (!decoder.Piece(tag, std::string_view(payload.data(), length))) return TAnswerEnd::BrokenOff;
    }
    char extra = 0;
    r = ReadExactly(fd, &extra, 1, deadline);
    return r == TReadResult::End ? TAnswerEnd::Whole : TAnswerEnd::BrokenOff;
}

// Waits for a child of ours to end; at the deadline, or at once when stop is set, it is killed
// (with its process group when it leads one).
int Reap(pid_t pid, double deadline, bool stop, bool group, TReaderRun& run)
{
    auto kill = [&] {
        ::kill(group ? -pid : pid, SIGKILL);
        run.KilledByUs = true;
    };
    if (stop) kill();
    long pause = 10000;  // nanoseconds: a reader ends as its answer ends; up to 1 ms
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, run.KilledByUs ? 0 : WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return -1;  // reaped elsewhere: nothing tells how it ended
        if (r == 0 && Now() > deadline) {
            kill();
            continue;
        }
        timespec t{0, pause};
        ::nanosleep(&t, nullptr);
        pause = std::min(pause + pause / 2, 1000000L);
    }
}

std::int32_t ReaderFailed(TReaderRun& run, std::int32_t result, std::string reason)
{
    run.Failure = std::move(reason);
    return result;
}

constexpr const char* NoReader = "The reader of SPSS files (kv_sav_reader) could not be started.";
constexpr const char* NoAnswer =
    "The file is damaged: reading it took too long or went wrong, so the reader of SPSS files was stopped.";

// Why a reader that gave no whole answer ended as it did.
std::string ReaderEndReason(int waitStatus, bool killedByUs)
{
    if (killedByUs || !WIFSIGNALED(waitStatus)) return NoAnswer;
    const int signal = WTERMSIG(waitStatus);
    if (signal == SIGXCPU || signal == SIGKILL)
        return "The file is damaged or far too large: reading it took more time than a reader of SPSS files may take.";
    return "The file is damaged: the reader of SPSS files broke down on it (signal " + std::to_string(signal) + ").";
}

// The result of an answer and of how its reader ended.
std::int32_t Outcome(TAnswerEnd end, int waitStatus, TAnswerDecoder& decoder, TSavContent& content, TReaderRun& run)
{
    run.WaitStatus = waitStatus;
    run.PeakKilobytes = decoder.PeakKilobytes();
    if (end != TAnswerEnd::Whole || run.KilledByUs || !WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0)
        return ReaderFailed(run, SPSS_FILE_DAMAGED, ReaderEndReason(waitStatus, run.KilledByUs));
    const std::int32_t result = decoder.Result();
    if (result == SPSS_OK) content = std::move(decoder.Content());
    else run.Failure = decoder.Reason().empty() ? NoAnswer : decoder.Reason();
    return result;
}

// ---- One reader for one file ------------------------------------------------------------------

std::int32_t ParseOneShot(const std::string& reader, double timeLimit, const std::string& path,
                          std::int64_t maxCases, TSavContent& content, TReaderRun& run)
{
    TFd readEnd;
    TFd writeEnd;
    if (!MakePipe(readEnd, writeEnd)) return ReaderFailed(run, SPSS_NO_READER, NoReader);
    pid_t pid = 0;
    const bool started = StartReader(reader, {std::to_string(maxCases), path}, writeEnd.Get(), 1, pid);
    writeEnd.Reset(-1);  // the reader holds the only write end now: its end is our end of file
    if (!started) return ReaderFailed(run, SPSS_NO_READER, NoReader);
    run.Started = true;
    ++Settings().Starts;
    const double deadline = Now() + timeLimit;
    TAnswerDecoder decoder(maxCases);
    const TAnswerEnd end = ReadAnswer(readEnd.Get(), deadline, decoder, run.AnswerBytes);
    readEnd.Reset(-1);
    // A reader whose answer went wrong is stopped rather than waited for.
    const int status = Reap(pid, deadline, end == TAnswerEnd::BrokenOff, false, run);
    return Outcome(end, status, decoder, content, run);
}

// ---- The service ---------------------------------------------------------------------------------
//
// Messages on its socket: a request is the number of cases to keep (u64) and the file's path,
// with the write end of the answer's pipe; the service answers 'H' once when it is ready, then
// for each request 'P' with the child's process id (or 'F' when it could not fork) and 'S' with
// the child's wait status when it has ended. Each message of the service is a tag and an i32.

struct TServiceMessage {
    char Tag = 0;
    std::int32_t Value = 0;
};

bool ReceiveMessage(int control, double deadline, TServiceMessage& m)
{
    char buf[8];
    for (;;) {
        if (!WaitReadable(control, deadline)) return false;
        const ssize_t n = ::recv(control, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof buf)) return false;
        m.Tag = buf[0];
        std::memcpy(&m.Value, buf + 4, sizeof m.Value);
        return true;
    }
}

void StopService(TService& s)
{
    if (s.Pid > 0 && s.Owner == ::getpid()) {
        TReaderRun ignored;
        Reap(s.Pid, Now(), true, true, ignored);
    }
    if (s.Control >= 0) ::close(s.Control);
    s.Pid = -1;
    s.Control = -1;
}

bool StartService(TService& s, const std::string& reader, double timeLimit)
{
    s = TService{};
    s.Reader = reader;
    s.Owner = ::getpid();
    int fds[2];
    TFd ours;
    TFd theirs;
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0 || !RaiseDescriptors(fds, ours, theirs))
        return false;
    pid_t pid = 0;
    if (!StartReader(reader, {"--serve"}, theirs.Get(), 3, pid)) return false;
    theirs.Reset(-1);
    s.Pid = pid;
    s.Control = ours.Release();
    TServiceMessage hello;
    if (!ReceiveMessage(s.Control, Now() + std::min(timeLimit, ServiceStartSeconds), hello) || hello.Tag != 'H') {
        StopService(s);
        return false;
    }
    return true;
}

// Makes sure the service of the reader runs, unless that reader cannot run as one.
bool UseService(TService& s, const std::string& reader, double timeLimit)
{
    if (s.Owner != ::getpid()) {
        // Inherited from the process we were forked from: its service is not ours to use.
        if (s.Control >= 0) ::close(s.Control);
        s = TService{};
    }
    if (s.Reader != reader) {
        StopService(s);
        s.Refused = false;
    }
    if (s.Pid > 0) return true;
    if (s.Refused) return false;
    if (StartService(s, reader, timeLimit)) return true;
    s.Refused = true;
    return false;
}

// Asks the service to parse the file. False when the service failed before a child took the
// file: the caller gives it to a one-shot reader then.
bool ParseInService(TService& s, double timeLimit, const std::string& path, std::int64_t maxCases,
                    TSavContent& content, TReaderRun& run, std::int32_t& result)
{
    TFd readEnd;
    TFd writeEnd;
    if (!MakePipe(readEnd, writeEnd)) {
        result = ReaderFailed(run, SPSS_NO_READER, NoReader);
        return true;
    }
    std::string request(8, '\0');
    const auto keep = static_cast<std::uint64_t>(maxCases);
    std::memcpy(request.data(), &keep, sizeof keep);
    request += path;
    TRequestMessage msg(request.data(), request.size());
    msg.AttachDescriptor(writeEnd.Get());
    const double deadline = Now() + timeLimit;
    TServiceMessage started;
    if (::sendmsg(s.Control, &msg.Header(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
        !ReceiveMessage(s.Control, deadline, started) || started.Tag != 'P') {
        StopService(s);
        return false;
    }
    writeEnd.Reset(-1);  // the child holds the only write end now
    run.Started = true;
    ++Settings().Starts;
    TAnswerDecoder decoder(maxCases);
    const TAnswerEnd end = ReadAnswer(readEnd.Get(), deadline, decoder, run.AnswerBytes);
    readEnd.Reset(-1);
    TServiceMessage ended;
    if (end == TAnswerEnd::BrokenOff || !ReceiveMessage(s.Control, deadline, ended) || ended.Tag != 'S') {
        // The child may still run: it goes with the service, which starts anew for the next file.
        StopService(s);
        run.KilledByUs = true;
        result = ReaderFailed(run, SPSS_FILE_DAMAGED, NoAnswer);
        return true;
    }
    result = Outcome(end, ended.Value, decoder, content, run);
    return true;
}

}  // namespace

std::string ReaderPath()
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    return PathOf(s);
}

void SetReaderPath(const std::string& path)
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    s.Path = path;
    // The service of the reader runs from now on, so that its socket is there before any file.
    UseService(s.Service, PathOf(s), s.TimeLimit);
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

std::uint64_t ReaderStarts() { return Settings().Starts.load(); }

pid_t ReaderServicePid()
{
    TReaderSettings& s = Settings();
    std::lock_guard guard(s.Lock);
    return s.Service.Owner == ::getpid() ? s.Service.Pid : -1;
}

std::int32_t ParseInReader(const std::string& path, std::int64_t maxCases, TSavContent& content,
                           TReaderRun* run)
{
    TReaderRun local;
    TReaderRun& r = run != nullptr ? *run : local;
    r = TReaderRun{};
    // Only a regular file can be a system file; a pipe or a device could keep a reader waiting.
    struct stat st {};
    if (path.empty()) return ReaderFailed(r, SPSS_FILE_OERROR, "No file was named.");
    if (::stat(path.c_str(), &st) != 0)
        return ReaderFailed(r, SPSS_FILE_OERROR,
                            "The file cannot be found or reached (" + std::string(std::strerror(errno)) + ").");
    if (!S_ISREG(st.st_mode))
        return ReaderFailed(r, SPSS_INVALID_FILE,
                            "This is no regular file but a folder, device or pipe: no SPSS system file.");
    // The service keeps the folder it started in.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec) return ReaderFailed(r, SPSS_FILE_OERROR, "The file's full path cannot be made (" + ec.message() + ").");

    TReaderSettings& s = Settings();
    std::unique_lock guard(s.Lock);
    const std::string reader = PathOf(s);
    const double timeLimit = s.TimeLimit;
    // A service that has gone since the last file is started anew once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t result = SPSS_OK;
        if (!UseService(s.Service, reader, timeLimit)) break;
        if (ParseInService(s.Service, timeLimit, absolute, maxCases, content, r, result)) return result;
        r = TReaderRun{};
    }
    guard.unlock();
    r = TReaderRun{};
    return ParseOneShot(reader, timeLimit, absolute, maxCases, content, r);
}

}  // namespace kv::sav
