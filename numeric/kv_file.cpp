#include "kv_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace kv {

namespace {

thread_local TInjectedWriteFault* ActiveFault = nullptr;

// Writes go to the disc in pieces of this size at most; small writes are collected.
constexpr std::size_t BufferSize = 1 << 16;

// The maximal length of a symbolic link chain, as the system itself allows.
constexpr int MaxLinkDepth = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The end of the chain of symbolic links that starts at path (path itself when it is none); a
// relative link is read against the folder of the link. 0 or the system's error.
int FollowLinks(std::string& path)
{
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) >= buf.size()) return ENAMETOOLONG;
        std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.empty()) return ENOENT;
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return ELOOP;
}

// Name part of the temporary file: short enough that the prefix and suffix never push it past
// the system's limit for one name.
std::string TempName(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    std::string base = NameOf(target).substr(0, 120);
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%u.%llx.tmp", static_cast<int>(::getpid()), counter.fetch_add(1),
                  attempt, ticks & 0xffffffULL);
    return FolderOf(target) + "/." + base + suffix;
}

// A write beyond the process's file-size limit raises SIGXFSZ, which ends the process unless it
// is handled. While a file is written the signal is held back in this thread and then taken
// away, so that such a write fails like any other (EFBIG) and the program goes on.
class TFileSizeSignalHold {
public:
    TFileSizeSignalHold()
    {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &signal_, &before_);
    }
    ~TFileSizeSignalHold()
    {
        if (!sigismember(&before_, SIGXFSZ)) {
            const timespec none{0, 0};
            while (::sigtimedwait(&signal_, nullptr, &none) == SIGXFSZ) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    TFileSizeSignalHold(const TFileSizeSignalHold&) = delete;
    TFileSizeSignalHold& operator=(const TFileSizeSignalHold&) = delete;

private:
    sigset_t signal_{};
    sigset_t before_{};
};

}  // namespace

const char* WriteStepName(TWriteStep step)
{
    switch (step) {
    case TWriteStep::Create: return "Create";
    case TWriteStep::Write: return "Write";
    case TWriteStep::Sync: return "Sync";
    case TWriteStep::Close: return "Close";
    case TWriteStep::Rename: return "Rename";
    }
    return "?";
}

// ---- TAtomicFile ------------------------------------------------------------------------------

TAtomicFile::TAtomicFile(const std::string& fileName) : target_(fileName)
{
    if (fileName.empty()) {
        Fail(TWriteStep::Create, ENOENT);
        return;
    }
    if (const int e = FollowLinks(target_); e != 0) {
        Fail(TWriteStep::Create, e);
        return;
    }
    if (ActiveFault != nullptr && ActiveFault->Applies(TWriteStep::Create, target_)) {
        Fail(TWriteStep::Create, ActiveFault->error_);
        return;
    }
    // An existing target must be a plain file that we may write: the rename would replace a
    // read-only file as easily as any other, a device node or pipe must never be replaced by a
    // file, and a folder cannot be.
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Fail(TWriteStep::Create, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return;
    }
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        Fail(TWriteStep::Create, errno);
        return;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TempName(target_, attempt);
        // 0666 lets the process's umask decide the permissions of a new file, as for any file
        // the program creates.
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = temp;
            break;
        }
        if (errno != EEXIST) {
            Fail(TWriteStep::Create, errno);
            return;
        }
    }
    if (fd_ < 0) {
        Fail(TWriteStep::Create, EEXIST);
        return;
    }
    // A replaced file keeps its permissions.
    if (exists && ::fchmod(fd_, st.st_mode & 07777) != 0) Fail(TWriteStep::Create, errno);
    buffer_.reserve(BufferSize);
}

TAtomicFile::~TAtomicFile() { Abandon(); }

bool TAtomicFile::Fail(TWriteStep step, int error)
{
    if (!failed_) {
        failed_ = true;
        failedStep_ = step;
        error_ = std::error_code(error, std::generic_category());
    }
    Abandon();
    return false;
}

void TAtomicFile::Abandon() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
    temp_.clear();
}

bool TAtomicFile::FlushBuffer()
{
    if (failed_) return false;
    if (ActiveFault != nullptr && ActiveFault->Applies(TWriteStep::Write, target_))
        return Fail(TWriteStep::Write, ActiveFault->error_);
    const TFileSizeSignalHold hold;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(TWriteStep::Write, errno);
        }
        if (n == 0) return Fail(TWriteStep::Write, EIO);
        done += static_cast<std::size_t>(n);
    }
    written_ += buffer_.size();
    buffer_.clear();
    return true;
}

bool TAtomicFile::Write(std::string_view bytes)
{
    if (failed_ || committed_) return false;
    while (!bytes.empty()) {
        const std::size_t room = BufferSize - buffer_.size();
        const std::size_t take = bytes.size() < room ? bytes.size() : room;
        buffer_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (buffer_.size() == BufferSize && !FlushBuffer()) return false;
    }
    return true;
}

bool TAtomicFile::Commit()
{
    if (failed_ || committed_) return false;
    if (!FlushBuffer()) return false;
    // The file must hold every byte written, whatever a write may have claimed.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(TWriteStep::Write, errno);
    if (static_cast<std::uint64_t>(st.st_size) != written_) return Fail(TWriteStep::Write, EIO);
    if (ActiveFault != nullptr && ActiveFault->Applies(TWriteStep::Sync, target_))
        return Fail(TWriteStep::Sync, ActiveFault->error_);
    if (::fsync(fd_) != 0) return Fail(TWriteStep::Sync, errno);
    const int fd = fd_;
    fd_ = -1;
    if (ActiveFault != nullptr && ActiveFault->Applies(TWriteStep::Close, target_)) {
        ::close(fd);
        return Fail(TWriteStep::Close, ActiveFault->error_);
    }
    if (::close(fd) != 0) return Fail(TWriteStep::Close, errno);
    if (ActiveFault != nullptr && ActiveFault->Applies(TWriteStep::Rename, target_))
        return Fail(TWriteStep::Rename, ActiveFault->error_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(TWriteStep::Rename, errno);
    committed_ = true;
    temp_.clear();
    // The new name must reach the disc too; the file itself is complete at this point, so a
    // folder that cannot be synced (some file systems refuse it) does not undo the write.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string TAtomicFile::ErrorText() const
{
    if (!failed_) return {};
    return std::string(WriteStepName(failedStep_)) + " failed: " + error_.message();
}

bool WriteFileWhole(const std::string& fileName, std::string_view content, std::string* error)
{
    TAtomicFile file(fileName);
    file.Write(content);
    const bool ok = file.Commit();
    if (!ok && error != nullptr) *error = file.ErrorText();
    return ok;
}

// ---- injected faults --------------------------------------------------------------------------

TInjectedWriteFault::TInjectedWriteFault(TWriteStep step, std::string nameEnd, int error)
    : step_(step), nameEnd_(std::move(nameEnd)), error_(error), previous_(ActiveFault)
{
    ActiveFault = this;
}

TInjectedWriteFault::~TInjectedWriteFault() { ActiveFault = previous_; }

bool TInjectedWriteFault::Applies(TWriteStep step, const std::string& target)
{
    if (step != step_) return false;
    if (target.size() < nameEnd_.size() || target.compare(target.size() - nameEnd_.size(), nameEnd_.size(), nameEnd_) != 0)
        return false;
    ++hits_;
    return true;
}

}  // namespace kv
