// The rules of the file history list and its file text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../numeric/tests/file_test_support.h"
#include "history.h"

namespace kv {
namespace {

using Strings = std::vector<std::string>;

TEST(HistoryList, AddKeepsEachPathOnceAndEachFolderOnce)
{
    THistoryList h;
    h.Add("/d/a.sav");
    h.Add("/d/b.dat");
    h.Add("/d/a.sav");  // already listed: keeps its place
    h.Add("/D/a.sav");  // another letter case is another path
    h.Add("/e/f/c.lst");
    h.Add("rel.txt");   // no folder to list
    EXPECT_EQ(h.Files(), (Strings{"/d/a.sav", "/d/b.dat", "/D/a.sav", "/e/f/c.lst", "rel.txt"}));
    EXPECT_EQ(h.Folders(), (Strings{"/d/", "/D/", "/e/f/"}));
}

TEST(HistoryList, FolderOfAPathEndsInASlash)
{
    EXPECT_EQ(FolderOf("/a/b/c.sav"), "/a/b/");
    EXPECT_EQ(FolderOf("/c.sav"), "/");
    EXPECT_EQ(FolderOf("/a/b/"), "/a/b/");
    EXPECT_EQ(FolderOf("c.sav"), "");
    EXPECT_EQ(FolderOf("/x]y/[1] z.sav"), "/x]y/");
}

TEST(HistoryList, LoadTakesTheLinesAsTheyAreWhateverTheLineEnds)
{
    const Strings files{"/p/a.sav", "/q/b.sav", "/p/a.sav", "/r/c.dat", "/q/d.dat"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& f : files) text += f + end;
        THistoryList h;
        h.Load(text);
        EXPECT_EQ(h.Files(), files) << int(end[0]);  // duplicates in a file stay
        // Three folders, once each, in the order of their first entries.
        EXPECT_EQ(h.Folders(), (Strings{"/p/", "/q/", "/r/"}));
    }
    THistoryList h;
    h.Load("/a/x\r\n\r\n/b/y");  // an empty line names no file; the last line needs no line end
    EXPECT_EQ(h.Files(), (Strings{"/a/x", "/b/y"}));
}

TEST(HistoryList, TextIsOneEntryPerCrLfLineAndReadsBack)
{
    THistoryList h;
    h.Add("/a/b.sav");
    h.Add("/c/[1] d.dat");
    EXPECT_EQ(h.Text(), "/a/b.sav\r\n/c/[1] d.dat\r\n");
    THistoryList back;
    back.Load(h.Text());
    EXPECT_EQ(back.Files(), h.Files());
    EXPECT_EQ(back.Folders(), h.Folders());
    EXPECT_EQ(THistoryList().Text(), "");
}

TEST(HistoryList, RemoveTopAndClearLeaveTheFolders)
{
    THistoryList h;
    for (const char* p : {"/a/1", "/b/2", "/c/3", "/d/4"}) h.Add(p);
    h.MoveToTop(2);
    EXPECT_EQ(h.Files(), (Strings{"/c/3", "/a/1", "/b/2", "/d/4"}));
    h.MoveToTop(0);
    EXPECT_EQ(h.Files(), (Strings{"/c/3", "/a/1", "/b/2", "/d/4"}));
    h.Remove(1);
    EXPECT_EQ(h.Files(), (Strings{"/c/3", "/b/2", "/d/4"}));
    EXPECT_THROW(h.Remove(3), std::exception);
    EXPECT_THROW(h.MoveToTop(-1), std::exception);
    h.ClearFiles();
    EXPECT_TRUE(h.Files().empty());
    EXPECT_EQ(h.Folders(), (Strings{"/a/", "/b/", "/c/", "/d/"}));
}

// ---- full paths ----------------------------------------------------------------------------------

// A full path names the file the system opens under the name: ".." after a linked folder leads to
// the parent of the link's target, not back to the folder that holds the link.
TEST(FullPath, DotDotIsTakenAsTheSystemTakesIt)
{
    namespace fs = std::filesystem;
    const filetest::TempFolder tmp;
    const std::string study = fs::canonical(tmp.Path()).string() + "/study";
    fs::create_directories(study + "/shared/current/sub");
    fs::create_directory_symlink("shared/current", study + "/link");
    for (const char* file : {"/items.sav", "/shared/items.sav", "/shared/current/x.sav"})
        std::ofstream(study + file) << file;

    const struct {
        const char* Name;  // below study
        const char* Full;  // below study
    } cases[] = {
        {"/link/../items.sav", "/shared/items.sav"},
        {"/link/./../items.sav", "/shared/items.sav"},
        {"//link//..//items.sav", "/shared/items.sav"},
        {"/link/../../items.sav", "/items.sav"},
        {"/link/sub/../x.sav", "/link/x.sav"},  // the link itself stays: the same file
        {"/shared/current/../items.sav", "/shared/items.sav"},
        {"/./items.sav", "/items.sav"},
        {"/shared/", "/shared/"},
        // Where the system finds no folder, ".." stays, and the name fails as it does there.
        {"/missing/../items.sav", "/missing/../items.sav"},
        {"/items.sav/../items.sav", "/items.sav/../items.sav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = study + c.Name;
        const std::string full = FullPath(name);
        EXPECT_EQ(full, study + c.Full);
        std::error_code ec;
        if (fs::exists(name, ec)) EXPECT_TRUE(fs::equivalent(name, full));
        else EXPECT_FALSE(fs::exists(full, ec));
    }
}

}  // namespace
}  // namespace kv
