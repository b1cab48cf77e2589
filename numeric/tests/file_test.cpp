// Files written whole or not at all: the target is replaced only by a complete file, and every
// failure leaves an existing target byte for byte as it was, with no temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "kv_file.h"

using namespace kv;
namespace fs = std::filesystem;
using kv::filetest::ReadBytes;
using kv::filetest::TempFolder;

namespace {

// Writes the starting content straight through a stream and not through the writer under test, so
// a test's old file does not depend on the code it checks. Binary mode keeps line ends such as
// \r\n as given.
void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Content larger than the writer's buffer, with every byte value, so that a lost or doubled piece
// shows.
std::string LargeContent()
{
    std::string s;
    // The i / 251 term shifts the pattern by one every 251 bytes, so it does not simply repeat
    // every 256: byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1. A block that is dropped,
    // doubled or swapped therefore changes the comparison. The length, 196615, is a multiple of
    // neither 65536 nor 1000.
    for (int i = 0; i < 3 * 65536 + 7; ++i) s += static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

TEST(AtomicFile, WritesNewFilesAndReplacesOldOnesExactly)
{
    TempFolder tmp;
    const std::string target = tmp.File("out.txt");
    ASSERT_TRUE(WriteFileWhole(target, "first\r\n"));
    EXPECT_EQ(ReadBytes(target), "first\r\n");
    const std::string large = LargeContent();
    // The content goes in as 197 pieces, 196 of 1000 bytes and a last one of 615, which substr
    // shortens by itself.
    TAtomicFile file(target);
    // The writer takes the content in pieces of any size.
    for (std::size_t at = 0; at < large.size(); at += 1000) EXPECT_TRUE(file.Write(std::string_view(large).substr(at, 1000)));
    EXPECT_EQ(ReadBytes(target), "first\r\n");  // nothing visible before the commit
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(target), large);
    // Empty content is still a complete file: the target shrinks to zero bytes and is neither kept
    // nor removed.
    ASSERT_TRUE(WriteFileWhole(target, ""));
    EXPECT_EQ(ReadBytes(target), "");
    // Comparing the whole folder listing, not just the target, is what would reveal a leftover
    // temporary file.
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, AWriterLeftUncommittedLeavesNoTrace)
{
    TempFolder tmp;
    Put(tmp.File("keep.txt"), "old");
    {
        // The inner block ends the writer's life without a Commit, so its destructor has to
        // discard the written bytes before the checks below run.
        TAtomicFile file(tmp.File("keep.txt"));
        file.Write(LargeContent());
    }
    EXPECT_EQ(ReadBytes(tmp.File("keep.txt")), "old");
    {
        TAtomicFile file(tmp.File("new.txt"));
        file.Write("x");
        file.Abandon();
        // Abandon is final: a later Commit reports failure, and new.txt must be absent from the
        // listing at the end.
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"keep.txt"});
}

// A failure at any step, forced as a full disc would force it.
TEST(AtomicFile, AFailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const TWriteStep steps[] = {TWriteStep::Create, TWriteStep::Write, TWriteStep::Sync, TWriteStep::Close,
                                TWriteStep::Rename};
    for (const TWriteStep step : steps) {
        SCOPED_TRACE(WriteStepName(step));
        TempFolder tmp;
        const std::string target = tmp.File("result.lst");
        Put(target, "previous result\r\n");
        // The fault is declared before the writer because the Create step already runs in the
        // writer's constructor. A fault set up later would miss it.
        TInjectedWriteFault fault(step, "", ENOSPC);
        TAtomicFile file(target);
        // The result is left unchecked because it depends on the step: the write may still succeed
        // when the fault waits in Sync, Close or Rename. Commit is the call that must fail in each
        // round.
        file.Write(LargeContent());
        EXPECT_FALSE(file.Commit());
        EXPECT_FALSE(file.Ok());
        EXPECT_EQ(file.FailedStep(), step);
        EXPECT_EQ(file.Error(), std::errc::no_space_on_device);
        // Searching backwards from position 0 can match only at index 0, so this tests that the
        // text starts with the step's name. What follows the colon is left open.
        EXPECT_EQ(file.ErrorText().rfind(std::string(WriteStepName(step)) + " failed: ", 0), 0u) << file.ErrorText();
        EXPECT_FALSE(file.Write("more"));
        // One hit in spite of two Write calls and a Commit: after the first failure the writer
        // stays failed and does not try the step again.
        EXPECT_EQ(fault.Hits(), 1);
        EXPECT_EQ(ReadBytes(target), "previous result\r\n");
        EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"result.lst"});
        // A new file is not created either.
        std::string error;
        // The fault is still in force here and strikes this second target too. The hit count was
        // read earlier because this call could raise it.
        EXPECT_FALSE(WriteFileWhole(tmp.File("fresh.lst"), "x", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"result.lst"});
    }
}

TEST(AtomicFile, AnInjectedFaultHitsOnlyTheNamedFilesAndEndsWithItsScope)
{
    TempFolder tmp;
    {
        // The second argument selects files by a part of their name; of the three files written
        // below only a_log.txt contains it.
        TInjectedWriteFault fault(TWriteStep::Write, "_log.txt");
        EXPECT_TRUE(WriteFileWhole(tmp.File("a_lst.txt"), "1"));
        EXPECT_FALSE(WriteFileWhole(tmp.File("a_log.txt"), "2"));
        EXPECT_TRUE(WriteFileWhole(tmp.File("a_job.txt"), "3"));
        EXPECT_EQ(fault.Hits(), 1);
    }
    EXPECT_TRUE(WriteFileWhole(tmp.File("a_log.txt"), "2"));
    // Entries sorts by character, so a_log.txt comes before a_lst.txt. The extra parentheses keep
    // the macro from splitting the list at its commas.
    EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"a_job.txt", "a_log.txt", "a_lst.txt"}));
}

TEST(AtomicFile, ASymbolicLinkWritesTheFileItNames)
{
    TempFolder tmp;
    fs::create_directory(tmp.Path() / "real");
    Put(tmp.File("real/data.txt"), "old");
    fs::create_symlink("real/data.txt", tmp.Path() / "link1");  // relative to the link's folder
    fs::create_symlink(tmp.Path() / "link1", tmp.Path() / "link2");  // a chain, absolute
    ASSERT_TRUE(WriteFileWhole(tmp.File("link2"), "new"));
    EXPECT_TRUE(fs::is_symlink(tmp.Path() / "link1"));
    EXPECT_TRUE(fs::is_symlink(tmp.Path() / "link2"));
    EXPECT_EQ(ReadBytes(tmp.File("real/data.txt")), "new");
    // This writer exists only to ask which file the chain of links leads to; it is abandoned below
    // so that data.txt keeps its content. Both paths are normalised because following a relative
    // link may spell the same path differently.
    TAtomicFile probe(tmp.File("link2"));
    EXPECT_EQ(fs::path(probe.Target()).lexically_normal(), (tmp.Path() / "real/data.txt").lexically_normal());
    probe.Abandon();
    // A link whose file does not exist yet creates that file.
    fs::create_symlink("later.txt", tmp.Path() / "dangling");
    ASSERT_TRUE(WriteFileWhole(tmp.File("dangling"), "made"));
    EXPECT_TRUE(fs::is_symlink(tmp.Path() / "dangling"));
    EXPECT_EQ(ReadBytes(tmp.File("later.txt")), "made");
    // Entries lists only the top folder, so the subfolder is looked at through its own iterator,
    // which starts on the first entry.
    EXPECT_EQ(fs::directory_iterator(tmp.Path() / "real")->path().filename(), "data.txt");
}

TEST(AtomicFile, TargetsThatCannotBeReplacedAreRefused)
{
    TempFolder tmp;
    fs::create_directory(tmp.Path() / "folder");
    struct TCase {
        std::string Target;
        std::errc Error;
    };
    const TCase cases[] = {
        {tmp.File("folder"), std::errc::is_a_directory},
        {tmp.File("missing/x.txt"), std::errc::no_such_file_or_directory},
        {"/dev/null", std::errc::invalid_argument},  // a device is never replaced by a file
        {"", std::errc::no_such_file_or_directory},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        TAtomicFile file(c.Target);
        // The refusal is known right after construction, before any Write, and counts as a failure
        // of the Create step.
        EXPECT_FALSE(file.Ok());
        EXPECT_EQ(file.FailedStep(), TWriteStep::Create);
        EXPECT_EQ(file.Error(), c.Error);
        EXPECT_FALSE(file.Commit());
    }
    struct stat st {};
    // Checks that the device node itself survived. This matters when the tests run as the
    // superuser, who would be able to rename a plain file over it.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_directory(tmp.Path() / "folder"));
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"folder"});
}

TEST(AtomicFile, PermissionsOfAReplacedFileStayAndANewFileFollowsTheUmask)
{
    TempFolder tmp;
    const std::string kept = tmp.File("kept.txt");
    Put(kept, "a");
    // Mode 0640 differs from the 0644 that new files commonly get, so permissions taken from a
    // fresh file would be noticed.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileWhole(kept, "b"));
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // With this mask a file asked for as 0666 becomes 0666 & ~027 = 0640, the value expected
    // below.
    const mode_t old = ::umask(027);
    // The result is kept and checked only after the old mask is back. A failing ASSERT leaves the
    // test at once and would otherwise leave the changed mask to the whole process.
    const bool written = WriteFileWhole(tmp.File("new.txt"), "c");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(static_cast<int>(fs::status(tmp.File("new.txt")).permissions() & fs::perms::all), 0640);

    // A file without write permission is not replaced (the superuser may write any file).
    if (::geteuid() != 0) {
        // This replaces the mode with 0400. A rename needs write permission on the folder, not on
        // the file, so rename alone would not bring about the refusal expected here.
        fs::permissions(kept, fs::perms::owner_read);
        EXPECT_FALSE(WriteFileWhole(kept, "d"));
        EXPECT_EQ(ReadBytes(kept), "b");
    }
}

}  // namespace
