// What the SPSS file browser of the data page shows without a window: a file's size in a unit,
// its dictionary, and the folder list from a volume's root down to the listed folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// " " + the size in unit 0 bytes, 1 kilobytes, 2 megabytes or 3 gigabytes with two decimals +
// " B", " KB", " MB" or " GB": 1536 bytes are " 1.50 KB" in unit 1.
std::string PreviewSizeText(std::int64_t bytes, int unit);

struct TSavDictionary {
    struct TEntry {
        std::string Name;
        std::string Label;
    };
    std::vector<TEntry> Variables;
    std::int32_t Cases = 0;
};

// The variables and the number of cases of a .sav file, read through a component of its own (the
// window's component names the loaded source, which a run reads again). The component's
// exception passes on, with the reason of the failure (ReadFailureReason) in *failure when it is
// given; the file is let go on every path.
TSavDictionary ReadSavDictionary(const std::string& fileName, std::string* failure = nullptr);

// One line of the folder list.
struct TFolderEntry {
    std::string Path;    // the folder's full path
    std::string Name;    // as the list shows it: the root's path, else the folder's own name
    int Level = 0;       // depth below the root
    bool Open = false;   // the listed folder or one above it; false for a folder below it
};

// The folders from the root down to the listed folder, then the folders in it (names, in the
// order given). A folder outside the root is shown from "/".
std::vector<TFolderEntry> FolderListEntries(const std::string& root, const std::string& folder,
                                            const std::vector<std::string>& subfolders);

// The index of the root among roots that holds path, the longest one when several do; -1 for none.
int RootHolding(const std::vector<std::string>& roots, const std::string& path);

}  // namespace kv
