// A developer-mode window whose current folder is a fresh temporary folder, with short ways to
// fill its memos and grids and to press its buttons.
#pragma once

#include <QAbstractButton>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

#include "app_test_support.h"
#include "textpane_qt.h"

namespace kv::test {

class TOutputRig {
public:
    explicit TOutputRig(std::int32_t edition = 0) : Rig(edition), Folder(Dir.path())
    {
        AnalysisData.WarningCount = 0;
        AnalysisData.DataSource = 0;
        AnalysisData.StopRequested = false;
    }
    ~TOutputRig() { AnalysisData.StopRequested = false; }

    TWindowRig Rig;
    QTemporaryDir Dir;
    TCurrentFolder Folder;

    TControlRegistry& Controls() { return Rig.Controls(); }
    TScriptedPrompts& Prompts() { return Rig.Prompts; }
    std::string Path(const std::string& name) const { return Dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::vector<std::string> Entries(const std::string& sub = "") const
    {
        return FolderEntries(sub.empty() ? Dir.path() : Dir.filePath(QString::fromStdString(sub)));
    }

    void Click(const char* button) { Controls().As<QAbstractButton>(button)->click(); }
    TTextPaneQt Memo(const char* name) { return TTextPaneQt(Controls().As<QPlainTextEdit>(name)); }
    void SetMemo(const char* name, const std::string& text) { Memo(name).SetText(text); }
    std::vector<std::string> MemoLines(const char* name)
    {
        TTextPaneQt memo = Memo(name);
        std::vector<std::string> lines;
        for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.Line(i));
        return lines;
    }
    // Rows of cells, row 0 first.
    void SetGrid(const char* name, std::initializer_list<std::initializer_list<const char*>> rows)
    {
        TGridQt grid(Controls().As<QTableWidget>(name));
        grid.SetRowCount(static_cast<int>(rows.size()));
        grid.SetColCount(static_cast<int>(rows.begin()->size()));
        int r = 0;
        for (const auto& row : rows) {
            int c = 0;
            for (const char* cell : row) grid.SetCell(c++, r, cell);
            ++r;
        }
    }
};

// A folder chosen in the folder tree of the project path panel (shown by SET), as a click on it
// chooses it.
inline void ChooseInFolderTree(TOutputRig& t, const QString& folder)
{
    auto* tree = t.Controls().As<QTreeView>("DirectoryListBox1");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    tree->setCurrentIndex(model->index(folder));
}

// The lines of a text file written with CR LF line ends; the last line must end in one too.
inline std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t b = 0;
    for (std::size_t e; (e = bytes.find("\r\n", b)) != std::string::npos; b = e + 2) lines.push_back(bytes.substr(b, e - b));
    EXPECT_EQ(b, bytes.size()) << "the last line ends in CR LF";
    return lines;
}

// The words of a line between blanks.
inline std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t b = 0;
    while ((b = line.find_first_not_of(' ', b)) != std::string::npos) {
        const std::size_t e = std::min(line.find(' ', b), line.size());
        words.push_back(line.substr(b, e - b));
        b = e;
    }
    return words;
}

}  // namespace kv::test
