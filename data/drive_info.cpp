/*
 * Sorts file systems into drive type numbers and turns a volume's record into the six texts of its
 * table row. DriveRowTexts looks up the type's text itself but takes ReadyText as it stands, so
 * the record must carry that text beforehand.
 */
#include "drive_info.h"

#include <cmath>

#include "rm_format.h"

namespace kv {

std::string DriveTypeText(std::uint8_t driveType)
{
    static const char* const texts[] = {"Unknown Drive Type", "Drive Does Not Exist", "Removable Drive", "Fixed Drive",
                                        "Network Drive",      "CD-ROM Drive",         "RAM Disk Drive"};
    return driveType <= 6 ? texts[driveType] : "";
}

std::string DriveReadyText(long double diskSize) { return diskSize != -1 ? "READY!" : "(?)"; }

std::uint8_t DriveTypeOfFileSystem(const std::string& fileSystem, bool blockDevice, bool removable)
{
    // A search from position 0 can match only at the start, so "nfs4" counts as nfs.
    auto startsWith = [&](const char* prefix) { return fileSystem.rfind(prefix, 0) == 0; };
    if (startsWith("nfs") || fileSystem == "cifs" || startsWith("smb") || fileSystem == "fuse.sshfs" ||
        fileSystem == "sshfs")
        return 4;
    // Names are tested before the device flags, so a udf disc on a removable block device gives 5,
    // not 2.
    if (fileSystem == "iso9660" || fileSystem == "udf") return 5;
    if (fileSystem == "tmpfs" || fileSystem == "ramfs") return 6;
    if (blockDevice) return removable ? 2 : 3;
    return 0;
}

std::vector<std::string> DriveRowTexts(const TDriveInfo& drive, int unit)
{
    static const char* const suffixes[] = {" B", " K", " M", " G", " T"};
    const bool known = unit >= 0 && unit <= 4;
    // Unit 2 divides by 1048576, so 1572864 bytes become 1.5; an unknown unit leaves bytes and
    // shows " ?".
    const long double divisor = std::pow(1024.0L, known ? unit : 0);
    const std::string suffix = known ? suffixes[unit] : " ?";
    const std::string size = drive.DiskSize > 0 ? FormatExt(drive.DiskSize / divisor, 5, 2) + suffix : "-";
    std::string free = "-";
    if (drive.DiskFree > 0) {
        free = FormatExt(drive.DiskFree / divisor, 5, 2) + suffix;
        // Without a total size there is no share to show.
        if (drive.DiskSize > 0) free += " (" + FormatExt(drive.DiskFree * 100 / drive.DiskSize, 2, 0) + "%)";
    }
    return {drive.DriveLetter, DriveTypeText(drive.DriveType), drive.VolumeName, size, free, drive.ReadyText};
}

}  // namespace kv
