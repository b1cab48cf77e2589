// The file history: the full paths of the files opened or saved through the window, top first,
// and the folders they lie in. Kept across program runs in a text file of one path per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The folder of a path, up to and including its last "/"; empty when the path names none.
std::string FolderOf(const std::string& path);

// A file name as one full path: a relative name is taken in the program's current folder, which
// changes during a session (the open dialog and the project path make folders current), so a name
// is made full when it is used; "." pieces and doubled "/" go ("./x.sav" in /w gives /w/x.sav).
// A ".." piece goes as the system takes it: after a linked folder, to the parent of the link's
// target ("/w/link/../x.sav" with link -> /w/a/b gives /w/a/x.sav); after a name that is no folder
// it stays. Without a current folder a relative name is only cleaned; an empty name stays empty.
std::string FullPath(const std::string& name);

class THistoryList {
public:
    const std::vector<std::string>& Files() const { return files_; }
    const std::vector<std::string>& Folders() const { return folders_; }

    // Appends the path unless the list holds it already (exact, case-sensitive comparison), then
    // its folder unless the folder list holds that.
    void Add(const std::string& path);
    // The lines of a history file (CR LF, LF or CR line ends) as they are, duplicates included;
    // then the folder of every entry, each once, in the order of the entries.
    void Load(std::string_view text);
    // The file's text: every entry followed by CR LF.
    std::string Text() const;

    // Removes entry index; the folders stay.
    void Remove(std::int64_t index);
    // Moves entry index to the top; the others keep their order.
    void MoveToTop(std::int64_t index);
    // Empties the entries; the folders stay.
    void ClearFiles() { files_.clear(); }

private:
    void AddFolderOf(const std::string& path);
    std::vector<std::string> files_;
    std::vector<std::string> folders_;
};

}  // namespace kv
