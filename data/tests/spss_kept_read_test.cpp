// Reading a file again through a component that keeps its last read (the window reads its data
// file at every run): an unchanged file is served without a reader, the same as a parse gives it;
// every change of the file, and every other file, is parsed again; a file changed just now is
// never kept, since a second change within the same tick of the file system's clock could leave
// its identity as it was. The tests set the clock by which a file has settled.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "SPSSData.h"
#include "file_identity.h"
#include "spss_reader.h"
#include "spss_test_support.h"

namespace kv {
namespace {

using spsstest::ReadThroughComponent;
using spsstest::TComponentRead;
using spsstest::TempDir;
using spsstest::ClockAfterChangeOf;
using spsstest::SettledClock;

// A number and a string in three cases; the first number is given (any fraction keeps the
// file's size, as the compression stores it in full).
void WriteKeptFile(const std::string& path, double first)
{
    TSPSSDataFile f;
    spsstest::OpenToWrite(f, path);
    f.CreateVariable("x", "", false, 8);
    f.CreateVariable("s", "", true, 4);
    f.CommitHeader();
    for (int i = 0; i < 3; ++i) {
        f.Variables[0].ValueNumeric = i == 0 ? first : i + 0.5;
        f.Variables[1].ValueString = std::string(static_cast<std::size_t>(i + 1), 'a');
        f.Post();
    }
    f.Close();
}

// A read through the component and the readers it set to work.
struct TCountedRead {
    TComponentRead Read;
    std::uint64_t Starts = 0;
};

TCountedRead CountedRead(const std::string& path, TSPSSDataFile& component)
{
    TCountedRead r;
    const std::uint64_t before = sav::ReaderStarts();
    r.Read = ReadThroughComponent(path, &component);
    r.Starts = sav::ReaderStarts() - before;
    return r;
}

TSPSSDataFile& Keeping(TSPSSDataFile& f)
{
    f.KeepLastRead = true;
    return f;
}

TEST(SpssKeptRead, AnUnchangedFileIsServedFromItsLastRead)
{
    TempDir dir;
    const std::string path = dir.File("a.sav");
    WriteKeptFile(path, 0.5);
    const TComponentRead parsed = ReadThroughComponent(path);
    ASSERT_FALSE(parsed.Refused) << parsed.Message;
    ASSERT_EQ(parsed.Count, 3);
    const std::int32_t open = spssOpenFileCount();

    TSPSSDataFile keeping;
    keeping.SettleClock = SettledClock();
    for (const std::uint64_t starts : {1u, 0u, 0u}) {
        const TCountedRead r = CountedRead(path, Keeping(keeping));
        EXPECT_EQ(r.Starts, starts);
        EXPECT_EQ(r.Read, parsed);
    }
    // Whole columns come from the kept read as from a parse.
    keeping.OpenInMode(fmOpenRead);
    EXPECT_EQ(keeping.ReadNumericColumns({0}, 3), (std::vector<double>{0.5, 1.5, 2.5}));
    keeping.Close();
    EXPECT_EQ(spssOpenFileCount(), open);

    // A component that keeps nothing parses at every read.
    TSPSSDataFile plain;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(CountedRead(path, plain).Starts, 1u);
}

// How the file changes after two reads, the second served from the first.
enum class TChange { RewrittenInPlace, RewrittenInPlaceTimeSetBack, CutShortInPlace, TimeSetLater, ReplacedByRename, Removed };

void SetModified(const std::string& path, const timespec& modified)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void Change(const TempDir& dir, const std::string& path, TChange change)
{
    namespace fs = std::filesystem;
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    const std::string other = dir.File("other.sav");
    if (change == TChange::RewrittenInPlace || change == TChange::RewrittenInPlaceTimeSetBack ||
        change == TChange::ReplacedByRename) {
        WriteKeptFile(other, 0.25);
        ASSERT_EQ(fs::file_size(other), fs::file_size(path));
    }
    switch (change) {
    case TChange::RewrittenInPlace:
    case TChange::RewrittenInPlaceTimeSetBack: {
        // Into the same inode: only the times tell, and they do since the file had settled.
        spsstest::AwaitLaterChangeTime(path);
        const std::string bytes = spsstest::ReadBytes(other);
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        ASSERT_TRUE(out);
        // Size and modification time as before: the change time alone is left.
        if (change == TChange::RewrittenInPlaceTimeSetBack) SetModified(path, old.st_mtim);
        break;
    }
    case TChange::CutShortInPlace: fs::resize_file(path, fs::file_size(path) / 2); break;
    case TChange::TimeSetLater: SetModified(path, {old.st_mtim.tv_sec + 1, old.st_mtim.tv_nsec}); break;
    case TChange::ReplacedByRename: fs::rename(other, path); break;
    case TChange::Removed: fs::remove(path); break;
    }
}

TEST(SpssKeptRead, EveryChangeOfTheFileIsReadAgain)
{
    struct {
        const char* What;
        TChange How;
        double First;  // the first value after the change; 0 when the read is refused
    } const cases[] = {
        {"rewritten in place at the same size", TChange::RewrittenInPlace, 0.25},
        {"rewritten in place, size and modification time as before", TChange::RewrittenInPlaceTimeSetBack, 0.25},
        {"cut short in place", TChange::CutShortInPlace, 0},
        {"modification time set later", TChange::TimeSetLater, 0.5},
        {"replaced by a rename", TChange::ReplacedByRename, 0.25},
        {"removed", TChange::Removed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        const std::string path = dir.File("a.sav");
        WriteKeptFile(path, 0.5);
        TSPSSDataFile keeping;
        keeping.SettleClock = SettledClock();
        EXPECT_EQ(CountedRead(path, Keeping(keeping)).Starts, 1u);
        EXPECT_EQ(CountedRead(path, keeping).Starts, 0u);
        Change(dir, path, c.How);

        const TComponentRead parsed = ReadThroughComponent(path);
        // Read at once after the change.
        if (c.How != TChange::Removed) keeping.SettleClock = ClockAfterChangeOf(path);
        const TCountedRead r = CountedRead(path, keeping);
        EXPECT_EQ(r.Read, parsed);
        if (c.How == TChange::Removed) {
            // Refused as any component refuses a missing file, without a reader.
            EXPECT_TRUE(r.Read.Refused);
            EXPECT_EQ(r.Read.Message, "The file '" + path + "', to be opened for reading, does not exist.");
            EXPECT_EQ(r.Starts, 0u);
            continue;
        }
        EXPECT_EQ(r.Starts, 1u);
        if (c.How == TChange::CutShortInPlace) {
            EXPECT_TRUE(r.Read.Refused);
            continue;
        }
        ASSERT_FALSE(r.Read.Refused) << r.Read.Message;
        EXPECT_EQ(r.Read.Numbers.at(0).at(0), c.First);
        // Changed just now, the file is not kept: the next read parses it again.
        EXPECT_EQ(CountedRead(path, keeping).Starts, 1u);
        // Read again a twentieth of a second after the change, it is kept.
        keeping.SettleClock = ClockAfterChangeOf(path, std::chrono::milliseconds(50));
        EXPECT_EQ(CountedRead(path, keeping).Starts, 1u);
        const TCountedRead kept = CountedRead(path, keeping);
        EXPECT_EQ(kept.Starts, 0u);
        EXPECT_EQ(kept.Read, parsed);
    }
}

TEST(SpssKeptRead, OnlyTheLastFileReadIsKept)
{
    TempDir dir;
    const std::string a = dir.File("a.sav");
    const std::string b = dir.File("b.sav");
    WriteKeptFile(a, 0.5);
    WriteKeptFile(b, 0.25);
    TSPSSDataFile keeping;
    keeping.SettleClock = SettledClock();
    const std::pair<const std::string*, std::uint64_t> reads[] = {{&a, 1}, {&a, 0}, {&b, 1}, {&a, 1}, {&a, 0}};
    for (const auto& [path, starts] : reads) {
        SCOPED_TRACE(*path);
        EXPECT_EQ(CountedRead(*path, Keeping(keeping)).Starts, starts);
    }
    // Another use of the component lets go of it too.
    keeping.DictionaryOnly = true;
    keeping.OpenInMode(fmOpenRead);
    keeping.Close();
    keeping.DictionaryOnly = false;
    EXPECT_EQ(CountedRead(a, keeping).Starts, 1u);
    keeping.KeepLastRead = false;
    EXPECT_EQ(CountedRead(a, keeping).Starts, 1u);
    keeping.KeepLastRead = true;
    EXPECT_EQ(CountedRead(a, keeping).Starts, 1u);
}

TEST(FileIdentity, AFileIsSettledOnceItsChangeTimeLiesClearlyBehind)
{
    const timespec now{1700000000, 500000000};
    struct {
        const char* What;
        std::int64_t Seconds, Nanoseconds;  // the change time
        bool Settled;
    } const cases[] = {
        {"fine, a second back", 1699999999, 500000000, true},
        {"fine, 60 ms back", 1700000000, 440000000, true},
        {"fine, 40 ms back", 1700000000, 460000000, false},
        {"fine, now", 1700000000, 500000000, false},
        {"fine, ahead of the clock", 1700000001, 1, false},
        {"whole seconds, 1.5 s back", 1699999999, 0, false},
        {"whole seconds, 2.5 s back", 1699999998, 0, true},
        {"years back", 1000000000, 0, true},
        {"years ahead", 2000000000, 999999999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TFileIdentity id;
        id.ChangedSeconds = id.ModifiedSeconds = c.Seconds;
        id.ChangedNanoseconds = id.ModifiedNanoseconds = c.Nanoseconds;
        EXPECT_EQ(IdentitySettled(id, now), c.Settled);
        EXPECT_EQ(IdentitySettledNow(id, [&now] { return now; }), c.Settled);
    }
    // Without a clock given, the system's decides, the one that stamps the files: a file of just
    // now, its change time put an hour back, is settled; put an hour ahead, it is not.
    TempDir dir;
    const std::string path = dir.File("a.sav");
    spsstest::WriteBytes(path, "x");
    TFileIdentity written;
    ASSERT_TRUE(ReadFileIdentity(path, written));
    for (const std::int64_t shift : {-3600, 3600}) {
        TFileIdentity id = written;
        id.ChangedSeconds += shift;
        EXPECT_EQ(IdentitySettledNow(id), shift < 0) << shift;
    }
    // Only a regular file has an identity.
    TFileIdentity id;
    EXPECT_FALSE(ReadFileIdentity(dir.File("missing.sav"), id));
    EXPECT_FALSE(ReadFileIdentity(dir.Path().string(), id));
    EXPECT_FALSE(ReadFileIdentity("", id));
}

}  // namespace
}  // namespace kv
