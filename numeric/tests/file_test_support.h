// A fresh folder for the file tests, removed with everything in it at the end, and whole-file
// reading.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::filetest {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place with a unique ending, so it needs this
        // writable string, which then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "kv-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Removing entries needs write and search rights on the folder, so they are added first.
        // The error code overloads keep the destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        // Directory order is unspecified, hence the sort. Subfolders appear by name but are not
        // entered.
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& file)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kv::filetest
