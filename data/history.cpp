#include "history.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kv_core.h"
#include "kv_text.h"

namespace kv {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// The folder ".." leads to from folder, as the system finds it: the parent of a linked folder's
// target, not the folder that holds the link. Where the system would fail (no such folder), ".."
// stays, so that the path fails there as well instead of naming another file.
std::filesystem::path FolderAbove(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return folder / "..";
    if (!std::filesystem::is_symlink(folder, ec)) return folder.parent_path();
    const std::filesystem::path target = std::filesystem::canonical(folder, ec);
    return ec ? folder / ".." : target.parent_path();
}

}  // namespace

std::string FullPath(const std::string& name)
{
    if (name.empty()) return name;
    std::filesystem::path path(name);
    if (path.is_relative()) {
        std::error_code noFolder;
        const std::filesystem::path folder = std::filesystem::current_path(noFolder);
        if (!noFolder) path = folder / path;
    }
    // Piece by piece: ".." taken away as text would step back over a linked folder to the folder
    // holding the link, and name a file the system never opens under this name.
    std::filesystem::path full;
    for (const std::filesystem::path& piece : path) {
        if (piece.empty() || piece == ".") continue;
        full = piece == ".." ? FolderAbove(full) : full / piece;
    }
    if (!path.has_filename() && full.has_filename()) full /= "";  // a folder's name keeps its "/"
    return full.string();
}

void THistoryList::AddFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (folder.empty() || std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
    folders_.push_back(folder);
}

void THistoryList::Add(const std::string& path)
{
    if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    AddFolderOf(path);
}

void THistoryList::Load(std::string_view text)
{
    files_.clear();
    folders_.clear();
    for (std::string& line : SplitLines(std::string(text)))
        if (!line.empty()) files_.push_back(std::move(line));
    for (const std::string& file : files_) AddFolderOf(file);
}

std::string THistoryList::Text() const
{
    std::string text;
    for (const std::string& file : files_) text += file + "\r\n";
    return text;
}

void THistoryList::Remove(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(files_.size())) RaiseRangeError();
    files_.erase(files_.begin() + index);
}

void THistoryList::MoveToTop(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(files_.size())) RaiseRangeError();
    std::rotate(files_.begin(), files_.begin() + index, files_.begin() + index + 1);
}

}  // namespace kv
