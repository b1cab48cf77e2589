// The drive table of the data page: the mounted volumes with their type, label, size and free
// space. A volume's root path stands where a drive letter stood.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStorageInfo>
#include <QTableWidget>

#include "handlers.h"
#include "mainform.h"
#include "openform.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// The kernel's removable mark of the block device behind a device path such as /dev/sdb1 (a
// partition carries no mark of its own: its disk does).
bool IsRemovableDevice(const QString& device)
{
    // For /dev/sdb1 the link sdb1 resolves to a folder inside that of its disk sdb; the path is
    // empty when the kernel lists no such device.
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()).canonicalFilePath();
    if (block.isEmpty()) return false;
    for (const QString& dir : {block, QFileInfo(block).path()}) {
        QFile mark(dir + QStringLiteral("/removable"));
        // The first mark that opens decides: a partition has none, so the parent folder is tried,
        // while a whole disk answers at once.
        if (mark.open(QIODevice::ReadOnly)) return mark.readAll().trimmed() == "1";
    }
    return false;
}

class TMountedVolumes : public IVolumeSource {
public:
    TDriveInfoArray Volumes() override
    {
        TDriveInfoArray records;
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
            if (!volume.isValid()) continue;
            TDriveInfo d;
            d.DriveLetter = Ss(volume.rootPath());
            const QString device = QString::fromUtf8(volume.device());
            d.DriveType = DriveTypeOfFileSystem(volume.fileSystemType().toStdString(),
                                                device.startsWith(QStringLiteral("/dev/")), IsRemovableDevice(device));
            d.VolumeName = Ss(volume.name());
            // Sizes are asked for only from a ready volume; ReadyText is derived from DiskSize, so
            // it has to come after.
            if (volume.isReady()) {
                d.DiskSize = static_cast<long double>(volume.bytesTotal());
                d.DiskFree = static_cast<long double>(volume.bytesAvailable());
            }
            d.ReadyText = DriveReadyText(d.DiskSize);
            records.push_back(d);
        }
        return records;
    }
};

}  // namespace

IVolumeSource& SystemVolumes()
{
    // Made at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static TMountedVolumes volumes;
    return volumes;
}

// A source set in volumes_ takes the place of the system's for both the drive table and the file
// browser.
IVolumeSource& TMainForm::Volumes() { return volumes_ != nullptr ? *volumes_ : SystemVolumes(); }

void TMainForm::refreshbutClick()
{
    auto* table = C<QTableWidget>("filegrid");
    const char* const headers[] = {"Drive", "Type", "Description", "Size", "Free Space", "Ready?"};
    const int widths[] = {40, 130, 130, 130, 130, 80};
    TGridQt grid = Grid("filegrid");
    grid.SetColCount(6);
    for (int c = 0; c < 6; ++c) {
        grid.SetCell(c, 0, headers[c]);
        table->setColumnWidth(c, widths[c]);
    }
    SetStatusText(0, "  Checking drives...");
    // The scan below keeps the event loop from running, so the notice is painted at once.
    StatusPanel(0)->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Kept as a member so that drivemeasureChange can show other units without a new scan.
    DriveRecords = Volumes().Volumes();
    QApplication::restoreOverrideCursor();
    // One more than the volumes for the heading: 3 volumes take 4 rows.
    grid.SetRowCount(static_cast<int>(DriveRecords.size()) + 1);
    WriteDriveRows();
    // Tag 1 marks the table as filled; drivemeasureChange and drivesbutClick both test it.
    SetTag(table, 1);
    SetStatusText(0, "  Ready!");
}

// Volume j goes into row j + 1; the row count must already fit DriveRecords.
void TMainForm::WriteDriveRows()
{
    TGridQt grid = Grid("filegrid");
    const int unit = C<QComboBox>("drivemeasure")->currentIndex();
    for (std::size_t j = 0; j < DriveRecords.size(); ++j) {
        const std::vector<std::string> cells = DriveRowTexts(DriveRecords[j], unit);
        for (int c = 0; c < 6; ++c) grid.SetCell(c, static_cast<int>(j) + 1, cells[static_cast<std::size_t>(c)]);
    }
}

void TMainForm::drivemeasureChange()
{
    // Only a filled table is rewritten, from the last scan.
    if (Tag(controls_.Widget("filegrid")) == 1) WriteDriveRows();
}

void TMainForm::drivesbutClick()
{
    QWidget* panel = controls_.Widget("drivespanel");
    auto* button = C<QPushButton>("drivesbut");
    if (panel->isHidden()) {
        panel->show();
        panel->raise();
        SetTag(panel, 1);
        button->setText(QStringLiteral("DRIVES OFF"));
        // A table already filled is shown as it is; a new scan then needs refreshbutClick.
        if (Tag(controls_.Widget("filegrid")) != 1) refreshbutClick();
    } else {
        panel->hide();
        SetTag(panel, 0);
        button->setText(QStringLiteral("DRIVES..."));
    }
}

}  // namespace kv
