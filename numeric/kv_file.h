// Writing a file whole or not at all. The content goes into a temporary file in the target's
// folder; only when every byte is written, flushed to the disc and the file closed does it replace
// the target by a rename. On any failure the temporary file is removed and an existing target
// stays exactly as it was, so no reader ever meets a half-written file.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace kv {

// The steps of writing a file, in their order.
enum class TWriteStep { Create, Write, Sync, Close, Rename };

const char* WriteStepName(TWriteStep step);

class TAtomicFile {
public:
    // Opens a temporary file beside fileName. A symbolic link as fileName is followed: the file it
    // names is replaced and the link stays. A folder, a device or pipe, or a file without write
    // permission of that name makes the writer fail at once.
    explicit TAtomicFile(const std::string& fileName);
    // A file that was not committed is removed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // False once any step failed; the writer then does nothing more.
    bool Ok() const { return !failed_; }
    // Appends bytes (buffered); false when this or an earlier step failed.
    bool Write(std::string_view bytes);
    // Writes what is buffered, syncs, closes and renames over the target. True when the target
    // now holds exactly the bytes written; false otherwise, with the target untouched.
    bool Commit();
    // Drops the temporary file, leaving the target as it was. Safe to call at any time.
    void Abandon() noexcept;

    // The file that is replaced (the end of a chain of symbolic links).
    const std::string& Target() const { return target_; }
    // The first failure: its step and the system's reason.
    TWriteStep FailedStep() const { return failedStep_; }
    std::error_code Error() const { return error_; }
    // "<step> failed: <reason>" for messages and logs; empty while nothing failed.
    std::string ErrorText() const;

private:
    bool Fail(TWriteStep step, int error);
    bool FlushBuffer();

    std::string target_;
    std::string temp_;
    std::string buffer_;
    std::uint64_t written_ = 0;  // bytes the system took: the temporary file's size at the end
    int fd_ = -1;
    bool committed_ = false;
    bool failed_ = false;
    TWriteStep failedStep_ = TWriteStep::Create;
    std::error_code error_;
};

// The content as the whole file fileName. False on failure; the reason goes to *error when given.
bool WriteFileWhole(const std::string& fileName, std::string_view content, std::string* error = nullptr);

// A fault for tests: while an instance lives, every TAtomicFile on this thread whose target path
// ends with nameEnd (any target when it is empty) fails at the given step with the given system
// error, exactly as a full disc or a broken medium would make it fail.
class TInjectedWriteFault {
public:
    explicit TInjectedWriteFault(TWriteStep step, std::string nameEnd = {}, int error = EIO);
    ~TInjectedWriteFault();
    TInjectedWriteFault(const TInjectedWriteFault&) = delete;
    TInjectedWriteFault& operator=(const TInjectedWriteFault&) = delete;

    // How many writers this fault has failed so far.
    int Hits() const { return hits_; }

private:
    friend class TAtomicFile;
    bool Applies(TWriteStep step, const std::string& target);

    TWriteStep step_;
    std::string nameEnd_;
    int error_;
    int hits_ = 0;
    TInjectedWriteFault* previous_;
};

}  // namespace kv
