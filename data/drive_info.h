// What the program knows of the mounted volumes: one record per volume, its root path standing
// where a drive letter stood, and the texts of the drive table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct TDriveInfo {
    std::string DriveLetter;  // the volume's root path
    std::uint8_t DriveType = 0;
    std::string VolumeName;   // the label, empty when there is none
    long double DiskSize = -1;  // bytes, -1 when the volume is not ready
    long double DiskFree = -1;
    std::string ReadyText;
};
using TDriveInfoArray = std::vector<TDriveInfo>;

// The volumes as the system reports them; tests put a fixed list in its place.
class IVolumeSource {
public:
    virtual ~IVolumeSource() = default;
    virtual TDriveInfoArray Volumes() = 0;
};

// 0 "Unknown Drive Type" .. 6 "RAM Disk Drive"; other values give "".
std::string DriveTypeText(std::uint8_t driveType);
// "READY!" when the size could be read, else "(?)".
std::string DriveReadyText(long double diskSize);
// The type by the file system: network 4, optical 5, memory 6, a removable block device 2, any
// other block device 3, anything else 0.
std::uint8_t DriveTypeOfFileSystem(const std::string& fileSystem, bool blockDevice, bool removable);

// The six cells of a drive row ("Drive", "Type", "Description", "Size", "Free Space", "Ready?")
// with sizes in the unit of index unit (0 bytes .. 4 terabytes).
std::vector<std::string> DriveRowTexts(const TDriveInfo& drive, int unit);

}  // namespace kv
