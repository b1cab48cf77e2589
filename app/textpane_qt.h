// The window's memos and string grids seen through the text-pane and grid interfaces that the
// computing core writes to.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "kv_text.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>

namespace kv {

// A memo as a text pane. The pane counts lines as the memory pane does: a cleared memo holds no
// line, a memo showing one empty line holds one. Offsets of the selection are byte offsets in
// Text(), whose lines are joined by CR LF; replacing inside one line is done in place, so that a
// sweep of replacements over a long listing stays fast.
class TTextPaneQt : public ITextPane {
public:
    explicit TTextPaneQt(QPlainTextEdit* edit);
    ~TTextPaneQt() override;
    TTextPaneQt(const TTextPaneQt&) = delete;
    TTextPaneQt& operator=(const TTextPaneQt&) = delete;

    void Append(const std::string& entry) override;
    int LineCount() const override;
    std::string Line(int index) const override;
    void SetLine(int index, const std::string& text) override;
    void Clear() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Select(int start, int length) override;
    void ReplaceSelection(const std::string& text) override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;

    QPlainTextEdit* Widget() const { return edit_; }

private:
    QPlainTextEdit& Edit() const;
    void Forget() const;                        // the line index no longer matches the text
    void BuildIndex() const;
    std::int64_t Start(std::size_t block) const;  // byte offset of a line in Text()
    std::int64_t TotalBytes() const;
    std::size_t LineAt(std::int64_t offset) const;
    bool ReplaceInLine(const std::string& text);  // false when the selection is not inside a line
    void ShiftAfter(std::size_t block, std::int64_t delta);

    QPointer<QPlainTextEdit> edit_;
    QMetaObject::Connection watch_;
    // While the pane is hidden its edits form one edit block of the document, so that the widget
    // lays the text out once when it is shown again instead of after every edit.
    QTextCursor hiddenEdits_;
    bool noLines_ = true;
    bool ownEdit_ = false;
    std::int64_t selStart_ = 0;
    std::int64_t selLength_ = 0;

    // Byte offsets and lengths of the lines, built on demand. Lines after shiftFrom_ still owe
    // shift_ bytes, so that a left-to-right run of replacements touches every line once only.
    mutable bool indexed_ = false;
    mutable std::vector<std::int64_t> start_;
    mutable std::vector<std::int64_t> bytes_;
    mutable std::size_t shiftFrom_ = 0;
    mutable std::int64_t shift_ = 0;
};

// A string grid as a grid; row 0 and column 0 are cells like any other.
class TGridQt : public IGrid {
public:
    explicit TGridQt(QTableWidget* table);
    int RowCount() const override;
    int ColCount() const override;
    void SetRowCount(int rows) override;
    void SetColCount(int cols) override;
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string& text) override;

    QTableWidget* Widget() const { return table_; }

private:
    QTableWidget& Table() const;
    QPointer<QTableWidget> table_;
};

// The fixed rows and columns of a string grid: drawn as headers and not editable.
void SetFixedCells(QTableWidget* table, int rows, int cols);
int FixedRows(const QTableWidget* table);
int FixedCols(const QTableWidget* table);

}  // namespace kv
