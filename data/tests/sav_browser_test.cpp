// What the SPSS file browser computes without a window: size texts, the folder list and the
// volume that holds a folder.
#include <gtest/gtest.h>

#include "sav_browser.h"

namespace kv {
namespace {

TEST(PreviewSize, TwoDecimalsInTheUnitWithoutPadding)
{
    struct TCase {
        std::int64_t Bytes;
        int Unit;
        const char* Text;
    };
    const TCase cases[] = {
        {1536, 1, " 1.50 KB"},
        {1536, 0, " 1536.00 B"},
        {512, 1, " 0.50 KB"},
        {0, 0, " 0.00 B"},
        {1535, 1, " 1.50 KB"},                      // 1.49902 rounds up
        {1048576 * 5 + 524288, 2, " 5.50 MB"},
        {1, 3, " 0.00 GB"},
        {3LL << 30, 3, " 3.00 GB"},
        {3LL << 30, 0, " 3221225472.00 B"},         // beyond 32 bits
        {1LL << 40, 1, " 1073741824.00 KB"},
        {(1LL << 62) + 12345, 3, " 4294967296.00 GB"},
    };
    for (const TCase& c : cases) EXPECT_EQ(PreviewSizeText(c.Bytes, c.Unit), c.Text) << c.Bytes << " in unit " << c.Unit;
}

using Entries = std::vector<std::tuple<std::string, std::string, int, bool>>;

Entries Listed(const std::string& root, const std::string& folder, const std::vector<std::string>& below)
{
    Entries out;
    for (const TFolderEntry& e : FolderListEntries(root, folder, below)) out.emplace_back(e.Path, e.Name, e.Level, e.Open);
    return out;
}

TEST(FolderList, FromTheRootDownToTheFolderThenTheFoldersInIt)
{
    EXPECT_EQ(Listed("/", "/home/ann", {"data", "x y"}),
              (Entries{{"/", "/", 0, true},
                       {"/home", "home", 1, true},
                       {"/home/ann", "ann", 2, true},
                       {"/home/ann/data", "data", 3, false},
                       {"/home/ann/x y", "x y", 3, false}}));
    EXPECT_EQ(Listed("/", "/", {"bin", "tmp"}),
              (Entries{{"/", "/", 0, true}, {"/bin", "bin", 1, false}, {"/tmp", "tmp", 1, false}}));
    // A mounted volume starts at its own root.
    EXPECT_EQ(Listed("/mnt/share", "/mnt/share/a", {}),
              (Entries{{"/mnt/share", "/mnt/share", 0, true}, {"/mnt/share/a", "a", 1, true}}));
    EXPECT_EQ(Listed("/mnt/share", "/mnt/share", {"b"}),
              (Entries{{"/mnt/share", "/mnt/share", 0, true}, {"/mnt/share/b", "b", 1, false}}));
    // A root that does not hold the folder (only a name starting alike) gives way to "/".
    EXPECT_EQ(Listed("/mnt/share", "/mnt/shared", {}),
              (Entries{{"/", "/", 0, true}, {"/mnt", "mnt", 1, true}, {"/mnt/shared", "shared", 2, true}}));
}

TEST(FolderList, TheLongestRootHoldingAPathIsItsVolume)
{
    const std::vector<std::string> roots = {"/", "/mnt", "/mnt/share", "/media/usb/"};
    const std::pair<const char*, int> cases[] = {
        {"/mnt/share/a", 2}, {"/mnt/share", 2}, {"/mnt/shared", 1}, {"/mnt", 1},
        {"/home", 0},        {"/", 0},          {"/media/usb/x", 3}, {"/media/usbx", 0},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(RootHolding(roots, path), root) << path;
    EXPECT_EQ(RootHolding({"/mnt"}, "/home"), -1);
    EXPECT_EQ(RootHolding({}, "/"), -1);
}

}  // namespace
}  // namespace kv
