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

std::string FullPath(const std::string& name)
{
    if (name.empty()) return name;
    std::filesystem::path path(name);
    if (path.is_relative()) {
        std::error_code noFolder;
        const std::filesystem::path folder = std::filesystem::current_path(noFolder);
        if (!noFolder) path = folder / path;
    }
    return path.lexically_normal().string();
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
