// The drive table: the rows of each volume, the unit, the panel, and the real volumes.
#include <QComboBox>
#include <QPushButton>

#include "data_window_test_support.h"

namespace kv::test {
namespace {

// A fixed list of volumes that counts how often it was asked.
class TFakeVolumes : public IVolumeSource {
public:
    // Returned by value, so a test can change this list between scans and the change reaches the
    // grid only when the window asks again.
    TDriveInfoArray Records;
    int Scans = 0;
    TDriveInfoArray Volumes() override
    {
        ++Scans;
        return Records;
    }
};

// Bytes in one G by the factor 1024, in long double so that sizes such as 45.3 G can be written as
// plain products.
constexpr long double G = 1024.0L * 1024 * 1024;

class Drives : public DataPageTest {
protected:
    // The base goes first because it builds the window that Form() reaches. The window keeps using
    // fake_ afterwards, which holds because TearDown destroys the window before the fixture's
    // members go.
    void SetUp() override
    {
        DataPageTest::SetUp();
        // One record per display case: a size with a free share, a volume that is not ready (-1
        // for both sizes), free space without a size, and sizes that reach the next unit.
        fake_.Records = {{"/", 3, "root", 100 * G, 45.3L * G, "READY!"},
                         {"/media/card", 2, "", -1, -1, "(?)"},
                         {"/run/odd", 0, "", 0, 5 * G, "READY!"},
                         {"/mnt/share", 4, "files", 2048 * G, 1024 * G, "READY!"}};
        Form().SetVolumeSource(fake_);
    }
    void Click(const char* name) { static_cast<QAbstractButton*>(W(name))->click(); }
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // the helper emits it itself.
    void Unit(int u)
    {
        auto* box = As<QComboBox>("drivemeasure");
        box->setCurrentIndex(u);
        emit box->activated(u);
    }
    // Row 0, the column titles, is part of the result.
    std::vector<Strings> Table()
    {
        std::vector<Strings> rows;
        for (int r = 0; r < Form().Grid("filegrid").RowCount(); ++r) rows.push_back(GridRow("filegrid", r));
        return rows;
    }
    TFakeVolumes fake_;
};

TEST_F(Drives, EveryVolumeIsARowWithItsSizesInTheUnit)
{
    Unit(0);  // before the first fill nothing happens
    EXPECT_EQ(fake_.Scans, 0);
    EXPECT_EQ(Form().Grid("filegrid").RowCount(), 1);
    Unit(3);
    Click("drivesbut");
    EXPECT_FALSE(W("drivespanel")->isHidden());
    EXPECT_EQ(Ss(As<QPushButton>("drivesbut")->text()), "DRIVES OFF");
    EXPECT_EQ(fake_.Scans, 1);
    EXPECT_EQ(Form().StatusText(0), "  Ready!");
    // Numbers take at least five characters with two decimals, hence the blank in " 5.00 G". The
    // share is free space over size: 1024 of 2048 gives 50%.
    const std::vector<Strings> giga = {
        {"Drive", "Type", "Description", "Size", "Free Space", "Ready?"},
        {"/", "Fixed Drive", "root", "100.00 G", "45.30 G (45%)", "READY!"},
        {"/media/card", "Removable Drive", "", "-", "-", "(?)"},
        {"/run/odd", "Unknown Drive Type", "", "-", " 5.00 G", "READY!"},  // no size: no share
        {"/mnt/share", "Network Drive", "files", "2048.00 G", "1024.00 G (50%)", "READY!"},
    };
    EXPECT_EQ(Table(), giga);

    // A new unit rewrites the rows from the last scan.
    Unit(4);
    EXPECT_EQ(fake_.Scans, 1);
    // 2048 G / 1024 = 2.00 T; the share does not depend on the unit.
    EXPECT_EQ(GridRow("filegrid", 4), (Strings{"/mnt/share", "Network Drive", "files", " 2.00 T", " 1.00 T (50%)", "READY!"}));
    Unit(3);
    EXPECT_EQ(Table(), giga);

    // Hiding and showing again does not scan; REFRESH does.
    Click("drivesbut");
    EXPECT_TRUE(W("drivespanel")->isHidden());
    EXPECT_EQ(Ss(As<QPushButton>("drivesbut")->text()), "DRIVES...");
    Click("drivesbut");
    EXPECT_EQ(fake_.Scans, 1);
    fake_.Records.pop_back();
    Click("refreshbut");
    EXPECT_EQ(fake_.Scans, 2);
    // Three remaining volumes and the title row.
    EXPECT_EQ(Form().Grid("filegrid").RowCount(), 4);
}

TEST(DriveTexts, TypesByFileSystemAndTheirTexts)
{
    struct TCase {
        const char* FileSystem;
        bool Block, Removable;
        int Type;
        const char* Text;
    };
    // A telling file system name decides before the device flags do: udf is a CD-ROM although not
    // removable. For vfat and ext4 the flags decide, and overlay and proc, without a block device,
    // stay unknown.
    const TCase cases[] = {
        {"nfs4", false, false, 4, "Network Drive"}, {"cifs", false, false, 4, "Network Drive"},
        {"smb3", false, false, 4, "Network Drive"}, {"fuse.sshfs", false, false, 4, "Network Drive"},
        {"iso9660", true, true, 5, "CD-ROM Drive"}, {"udf", true, false, 5, "CD-ROM Drive"},
        {"tmpfs", false, false, 6, "RAM Disk Drive"}, {"ramfs", false, false, 6, "RAM Disk Drive"},
        {"vfat", true, true, 2, "Removable Drive"}, {"ext4", true, false, 3, "Fixed Drive"},
        {"overlay", false, false, 0, "Unknown Drive Type"}, {"proc", false, false, 0, "Unknown Drive Type"},
    };
    for (const TCase& c : cases) {
        const std::uint8_t type = DriveTypeOfFileSystem(c.FileSystem, c.Block, c.Removable);
        EXPECT_EQ(type, c.Type) << c.FileSystem;
        EXPECT_EQ(DriveTypeText(type), c.Text) << c.FileSystem;
    }
    EXPECT_EQ(DriveTypeText(7), "");
}

using RealDrives = DataPageTest;

TEST_F(RealDrives, TheRootIsListedWithASizeAndReady)
{
    // No source is set in this fixture, so the scan lists the machine's own volumes.
    Form().refreshbutClick();
    const TGridQt grid = Form().Grid("filegrid");
    // Without this flag the test would pass on a list that lacks the root.
    bool root = false;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(0, r) != "/") continue;
        root = true;
        EXPECT_NE(grid.Cell(3, r), "-");
        EXPECT_EQ(grid.Cell(5, r), "READY!");
    }
    EXPECT_TRUE(root);
}

}  // namespace
}  // namespace kv::test
