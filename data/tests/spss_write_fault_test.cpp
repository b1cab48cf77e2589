// Writing onto a failing disc: a full file system or a file-size limit must give an error and
// leave the old file byte for byte, with no temporary file beside it. Each case runs in a child
// process of its own, which takes the limit or the small file system with it when it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "spss_test_support.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::TempDir;

// Writes a file of the given number of cases of five numbers; appending adds them to the file.
void WriteCases(const std::string& path, TFileMode mode, int cases)
{
    TSPSSDataFile f;
    f.FileName = path;
    f.Compressed = false;
    f.OpenInMode(mode);
    if (mode == fmOpenWrite) {
        for (int v = 0; v < 5; ++v) f.CreateVariable("v" + std::to_string(v + 1), "", false, 8);
        f.CommitHeader();
    }
    for (int c = 0; c < cases; ++c) {
        for (int v = 0; v < 5; ++v) f.Variables[v].ValueNumeric = c * 10 + v + 0.5;
        f.Post();
    }
    f.Close();
}

// What happened in the child, written to a report file outside the file system it wrote on.
struct TChildReport {
    int Exit = -1;  // 77: the file system could not be made here
    std::string Message;
    bool OldFileKept = false;
    std::vector<std::string> Entries;
};

// Runs body in a forked child (this test binary runs no other thread) and collects its report.
// The body returns the message of the failure it met and fills the rest of the report; the child
// never comes back into the test.
TChildReport InChild(const TempDir& reportDir, const std::function<int(std::FILE* report)>& body)
{
    const std::string reportPath = reportDir.File("report.txt");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 98;
        if (std::FILE* report = std::fopen(reportPath.c_str(), "w")) {
            try {
                code = body(report);
            } catch (...) {
                code = 97;
            }
            std::fclose(report);
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    TChildReport r;
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string text = spsstest::ReadBytes(reportPath);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line.rfind("message=", 0) == 0) r.Message = line.substr(8);
        else if (line == "kept") r.OldFileKept = true;
        else if (line.rfind("entry=", 0) == 0) r.Entries.push_back(line.substr(6));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    std::remove(reportPath.c_str());
    return r;
}

// In the child: writes (or appends to) the file in a folder that holds only it and reports the
// failure, whether the old file stayed byte for byte, and what the folder holds afterwards.
int WriteAndReport(std::FILE* report, const TempDir& dir, const std::string& path, TFileMode mode)
{
    const std::string before = spsstest::ReadBytes(path);
    try {
        WriteCases(path, mode, 4000);
        std::fprintf(report, "message=(none)\n");
    } catch (const std::exception& e) {
        std::fprintf(report, "message=%s\n", e.what());
    }
    if (spsstest::ReadBytes(path) == before) std::fprintf(report, "kept\n");
    for (const std::string& e : dir.Entries()) std::fprintf(report, "entry=%s\n", e.c_str());
    return 0;
}

// The write failed with its message, the old file stayed byte for byte, and the folder holds
// what it held before.
void ExpectOldFileKept(const TChildReport& r, const std::vector<std::string>& entries)
{
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Message, "SPSS File Mode Error: File Write Error");
    EXPECT_TRUE(r.OldFileKept);
    EXPECT_EQ(r.Entries, entries);
}

TEST(SpssWriteFaults, AFileSizeLimitLeavesTheOldFileWhole)
{
    for (const TFileMode mode : {fmOpenWrite, fmOpenAppend}) {
        SCOPED_TRACE(mode == fmOpenWrite ? "writing" : "appending");
        TempDir dir;
        TempDir reports;
        const std::string path = dir.File("old.sav");
        WriteCases(path, fmOpenWrite, 100);  // about 4 KB
        const std::string before = spsstest::ReadBytes(path);
        // The new file would take about 160 KB. The limit lets the first blocks through, and the
        // child does not handle SIGXFSZ: the layer must keep it from ending the process.
        const TChildReport r = InChild(reports, [&](std::FILE* report) {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 20000;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 96;
            return WriteAndReport(report, dir, path, mode);
        });
        ExpectOldFileKept(r, {"old.sav"});
        EXPECT_TRUE(spsstest::ReadBytes(path) == before);  // byte for byte
    }
}

// Makes a small file system of its own at folder, in a mount namespace of this (child) process,
// as root or as the owner of a user namespace; false where the machine allows neither.
bool MountSmallFileSystem(const std::string& folder)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            if (fd < 0) return false;
            const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(fd);
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    }
    // Nothing of it may reach the machine's own mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

TEST(SpssWriteFaults, AFullFileSystemLeavesTheOldFileWhole)
{
    for (const TFileMode mode : {fmOpenWrite, fmOpenAppend}) {
        SCOPED_TRACE(mode == fmOpenWrite ? "writing" : "appending");
        TempDir dir;
        TempDir reports;
        const std::string path = dir.File("old.sav");
        std::string before;
        const TChildReport r = InChild(reports, [&](std::FILE* report) {
            if (!MountSmallFileSystem(dir.Path().string())) return 77;
            WriteCases(path, fmOpenWrite, 100);
            // Fill the file system up to a few kilobytes, as a disc near its end would be.
            const std::string filler(40000, 'x');
            spsstest::WriteBytes(dir.File("filler"), filler);
            std::fprintf(report, "entry=filler\n");  // the filler is part of what the folder holds
            return WriteAndReport(report, dir, path, mode);
        });
        if (r.Exit == 77) GTEST_SKIP() << "no small file system can be mounted here";
        ExpectOldFileKept(r, {"filler", "filler", "old.sav"});
    }
}

}  // namespace
}  // namespace kv
