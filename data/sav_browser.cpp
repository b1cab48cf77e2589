/*
 * Supplies the texts and lists a file browser shows for SPSS files. Folder paths are handled
 * purely as strings, without looking at the disk, and only ReadSavDictionary opens a file. The
 * folder list and the choice of a root share one test of whether a root contains a path.
 */
#include "sav_browser.h"

#include <algorithm>

#include "SPSSData.h"
#include "rm_format.h"

namespace kv {

namespace {

// folder + "/" + name, without doubling the "/" of the root.
std::string Joined(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Holds(const std::string& root, const std::string& path)
{
    // The match must end at a folder boundary: "/media/a" holds "/media/a/x" but not "/media/ab".
    if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
}

}  // namespace

std::string PreviewSizeText(std::int64_t bytes, int unit)
{
    static const char* const suffixes[] = {" B", " KB", " MB", " GB"};
    if (unit < 0 || unit > 3) unit = 0;
    long double value = static_cast<long double>(bytes);
    for (int i = 0; i < unit; ++i) value /= 1024;
    std::string text = FormatExt(value, 6, 2);
    // FormatExt may pad to its width of 6; dropping the blanks leaves just the one put in front.
    std::erase(text, ' ');
    return " " + text + suffixes[unit];
}

TSavDictionary ReadSavDictionary(const std::string& fileName, std::string* failure)
{
    TSPSSDataFile file;
    try {
        file.FileName = fileName;
        file.Mode = fmOpenRead;
        file.Open();
        TSavDictionary dictionary;
        for (std::int32_t i = 0; i < file.Variables.Count(); ++i)
            dictionary.Variables.push_back({file.Variables[i].Name, file.Variables[i].VarLabel});
        dictionary.Cases = file.RecordCount();
        file.Close();
        return dictionary;
    } catch (const std::exception& e) {
        // The file is released before the exception goes on, and the bare throw keeps its original
        // type.
        file.Abandon();
        if (failure != nullptr) *failure = ReadFailureReason(file, e);
        throw;
    } catch (...) {
        file.Abandon();
        throw;
    }
}

std::vector<TFolderEntry> FolderListEntries(const std::string& root, const std::string& folder,
                                            const std::vector<std::string>& subfolders)
{
    const std::string top = Holds(root, folder) ? root : std::string("/");
    std::vector<TFolderEntry> entries{{top, top, 0, true}};
    std::string path = top;
    // The walk starts behind the root, and empty pieces between slashes are skipped. Root "/media"
    // and folder "/media/usb/data" give levels 0, 1 and 2, and the subfolders level 3.
    std::size_t at = top.size();
    while (at < folder.size()) {
        const std::size_t end = std::min(folder.find('/', at), folder.size());
        if (end > at) {
            const std::string name = folder.substr(at, end - at);
            path = Joined(path, name);
            entries.push_back({path, name, entries.back().Level + 1, true});
        }
        at = end + 1;
    }
    const int level = entries.back().Level + 1;
    for (const std::string& name : subfolders) entries.push_back({Joined(path, name), name, level, false});
    return entries;
}

int RootHolding(const std::vector<std::string>& roots, const std::string& path)
{
    int best = -1;
    // Only a strictly longer root replaces the best so far, so the first of two equal ones wins.
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (Holds(roots[i], path) && (best < 0 || roots[i].size() > roots[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(i);
    return best;
}

}  // namespace kv
