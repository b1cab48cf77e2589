/*
 * Splits and joins text lines, batches lines for a pane, and keeps a pane and a grid in plain
 * vectors. Pane text is stored as separate lines; Text joins them and SplitLines takes them apart
 * again, and selection offsets refer to that joined form. A line block hands its lines to
 * AppendLines, which makes one Append call of them.
 */
#include "kv_text.h"

#include "kv_core.h"

namespace kv {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // CR LF counts as one break: "a\r\nb" gives "a" and "b", while "a\n\rb" has an empty
            // piece between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

void AppendLines(ITextPane& pane, const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    std::string entry;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n > 0) entry += '\n';
        entry += lines[n];
    }
    pane.Append(entry);
}

TLineBlock::~TLineBlock()
{
    try {
        Flush();
    } catch (...) {
        // A pane that refuses text while an error unwinds cannot be helped here.
    }
}

void TLineBlock::Flush()
{
    if (pane_ == nullptr) return;
    AppendLines(*pane_, lines_);
    // Cleared only after the append, so a later flush, such as the destructor's, does not write
    // the lines twice.
    lines_.clear();
}

void MemoryTextPane::Append(const std::string& entry)
{
    for (auto& line : SplitLines(entry)) lines_.push_back(std::move(line));
}

std::string MemoryTextPane::Line(int index) const
{
    if (index < 0 || index >= LineCount()) RaiseRangeError();
    return lines_[static_cast<std::size_t>(index)];
}

void MemoryTextPane::SetLine(int index, const std::string& text)
{
    if (index < 0 || index >= LineCount()) RaiseRangeError();
    lines_[static_cast<std::size_t>(index)] = text;
}

std::string MemoryTextPane::Text() const
{
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

void MemoryTextPane::SetText(const std::string& text)
{
    lines_.clear();
    // SplitLines would turn an empty text into one empty line; the test keeps the pane at zero
    // lines.
    if (!text.empty()) lines_ = SplitLines(text);
    selStart_ = selLength_ = 0;
}

void MemoryTextPane::Select(int start, int length)
{
    // Each line break counts as two characters here: "ab\r\ncd" has size 6, so Select(4, 10) is
    // cut to start 4, length 2.
    const int size = static_cast<int>(Text().size());
    selStart_ = std::max(0, std::min(start, size));
    selLength_ = std::max(0, std::min(length, size - selStart_));
}

void MemoryTextPane::ReplaceSelection(const std::string& text)
{
    std::string whole = Text();
    whole.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), text);
    // Kept in a local because SetText resets the selection.
    const int caret = selStart_ + static_cast<int>(text.size());
    SetText(whole);
    selStart_ = caret;
    selLength_ = 0;
}

// The zero sizes make Reshape copy nothing from the still empty cells_.
MemoryGrid::MemoryGrid(int cols, int rows) : cols_(0), rows_(0) { Reshape(cols, rows); }

void MemoryGrid::Reshape(int cols, int rows)
{
    if (cols < 0 || rows < 0) RaiseRangeError();
    std::vector<std::string> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            cells[static_cast<std::size_t>(r) * cols + c] = cells_[static_cast<std::size_t>(r) * cols_ + c];
    cells_ = std::move(cells);
    cols_ = cols;
    rows_ = rows;
}

void MemoryGrid::SetRowCount(int rows) { Reshape(cols_, rows); }
void MemoryGrid::SetColCount(int cols) { Reshape(cols, rows_); }

std::string MemoryGrid::Cell(int col, int row) const
{
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) RaiseRangeError();
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void MemoryGrid::SetCell(int col, int row, const std::string& text)
{
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) RaiseRangeError();
    cells_[static_cast<std::size_t>(row) * cols_ + col] = text;
}

}  // namespace kv
