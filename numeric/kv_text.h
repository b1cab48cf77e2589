// The text panes (listing, log, detail memos) and string grids that the computing core writes
// through. The window adapts its own widgets; tests and batch code use the in-memory forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Splits a text at CR LF, LF or CR; a text ending in a line break ends in an empty piece.
std::vector<std::string> SplitLines(const std::string& text);

class ITextPane {
public:
    virtual ~ITextPane() = default;
    // Appends an entry; an entry holding line breaks adds several lines, one that begins with a
    // line break shows an empty line first.
    virtual void Append(const std::string& entry) = 0;
    virtual int LineCount() const = 0;
    virtual std::string Line(int index) const = 0;           // 0-based; a bad index is a run error
    virtual void SetLine(int index, const std::string& text) = 0;
    virtual void Clear() = 0;
    // The whole text, lines joined by CR LF (no line end after the last line).
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // Selection in the whole text, 0-based character offsets.
    virtual void Select(int start, int length) = 0;
    virtual void ReplaceSelection(const std::string& text) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class IGrid {
public:
    virtual ~IGrid() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual void SetColCount(int cols) = 0;
    // Cell of column col and row row (the column first, as the grids of the window count them).
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
};

// Appends the lines as one entry (nothing for none): the panes are hidden during a run and one
// widget call per line is slow.
void AppendLines(ITextPane& pane, const std::vector<std::string>& lines);

// Lines collected for one pane and written as one entry when the block ends, also when a run error
// leaves the routine, so that a trace shows the iterations that ran. A block without a pane only
// discards what it is given.
class TLineBlock {
public:
    explicit TLineBlock(ITextPane* pane) : pane_(pane) {}
    TLineBlock(const TLineBlock&) = delete;
    TLineBlock& operator=(const TLineBlock&) = delete;
    ~TLineBlock();
    bool Active() const { return pane_ != nullptr; }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Flush();

private:
    ITextPane* pane_;
    std::vector<std::string> lines_;
};

class MemoryTextPane : public ITextPane {
public:
    void Append(const std::string& entry) override;
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    std::string Line(int index) const override;
    void SetLine(int index, const std::string& text) override;
    void Clear() override { lines_.clear(); selStart_ = selLength_ = 0; }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Select(int start, int length) override;
    void ReplaceSelection(const std::string& text) override;
    bool IsVisible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    int selStart_ = 0;
    int selLength_ = 0;
    bool visible_ = true;
};

class MemoryGrid : public IGrid {
public:
    MemoryGrid(int cols = 5, int rows = 5);
    int RowCount() const override { return rows_; }
    int ColCount() const override { return cols_; }
    void SetRowCount(int rows) override;
    void SetColCount(int cols) override;
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string& text) override;

private:
    void Reshape(int cols, int rows);
    int cols_;
    int rows_;
    std::vector<std::string> cells_;  // row-major
};

}  // namespace kv
