/*
 * Gives a plain-text editor and a table widget the interface of a line-based text pane and a cell
 * grid. Text is addressed by UTF-8 byte offsets, with two bytes per line end, while the document
 * counts UTF-16 units in blocks, so a lazily built index of line starts and lengths translates
 * between them. Selecting and replacing use that index; a replacement within one line patches it,
 * and other changes discard it. The pane also tracks whether it has no lines at all, which the
 * document cannot express. The grid half checks indexes and marks leading rows and columns as
 * fixed.
 */
#include "textpane_qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "controls.h"
#include "kv_core.h"

namespace kv {

namespace {

// The lines of an entry as the document takes them: "\n" separates its blocks.
QString AsBlocks(const std::string& text)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return Qs(joined);
}

// The UTF-8 length of the character at s[i]; i moves past a surrogate pair's first half.
int Utf8Bytes(const QString& s, qsizetype& i)
{
    const char16_t c = s.at(i).unicode();
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
        ++i;
        return 4;
    }
    return 3;
}

std::int64_t Utf8Length(const QString& s)
{
    std::int64_t n = 0;
    // Both the loop and Utf8Bytes advance i, so a surrogate pair counts once: "é" followed by an
    // emoji has size 3 and yields 2 + 4 = 6.
    for (qsizetype i = 0; i < s.size(); ++i) n += Utf8Bytes(s, i);
    return n;
}

// The UTF-16 index in s of a byte offset into its UTF-8 form; -1 when the offset falls inside a
// character.
qsizetype Utf16Index(const QString& s, std::int64_t byteOffset)
{
    std::int64_t n = 0;
    qsizetype i = 0;
    while (i < s.size() && n < byteOffset) {
        n += Utf8Bytes(s, i);
        ++i;
    }
    // In "aéb", offset 3 gives index 2, while offset 2 overshoots to n = 3 and gives -1. An offset
    // past the end also gives -1, because n stops short of it.
    return n == byteOffset ? i : -1;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Marks a scope in which the pane itself edits the document, so that the change handler leaves the
// pane's state alone. It restores the former value rather than false, so an inner guard does not
// end an outer one.
class TEditGuard {
public:
    explicit TEditGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TEditGuard() { flag_ = old_; }
    TEditGuard(const TEditGuard&) = delete;
    TEditGuard& operator=(const TEditGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The counts are kept as properties on the table itself, so the delegate reads the current values
// at each paint and needs no copy.
const char* const FixedRowsProperty = "kvFixedRows";
const char* const FixedColsProperty = "kvFixedCols";

// Paints the fixed cells of a grid like headers and offers no editor for them.
class TFixedCellsDelegate : public QStyledItemDelegate {
public:
    // The table becomes the delegate's parent and deletes it, since a view does not take ownership
    // of its delegate.
    explicit TFixedCellsDelegate(QTableWidget* table) : QStyledItemDelegate(table), table_(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The fill comes before the base class paints; in the other order it would cover the
        // cell's text.
        if (IsFixed(index)) painter->fillRect(option.rect, option.palette.color(QPalette::Button));
        QStyledItemDelegate::paint(painter, option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (IsFixed(index)) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    bool IsFixed(const QModelIndex& index) const
    {
        return index.row() < FixedRows(table_) || index.column() < FixedCols(table_);
    }
    QTableWidget* table_;
};

}  // namespace

// ---- text pane --------------------------------------------------------------------------------

TTextPaneQt::TTextPaneQt(QPlainTextEdit* edit) : edit_(edit)
{
    if (edit == nullptr) RaiseInternalError("text pane without a memo");
    // A document has at least one block even when empty, so this flag alone tells "no lines" from
    // "one empty line".
    noLines_ = edit->document()->isEmpty();
    // Edits that do not come through the pane (the user typing) are seen here.
    watch_ = QObject::connect(edit->document(), &QTextDocument::contentsChanged, edit, [this] {
        if (ownEdit_) return;
        noLines_ = edit_->document()->isEmpty();
        Forget();
    });
}

TTextPaneQt::~TTextPaneQt()
{
    // The handler captures this but its connection is bound to the widget, which may outlive the
    // pane; without the disconnect a later edit would call into a destroyed object.
    QObject::disconnect(watch_);
    if (!hiddenEdits_.isNull()) hiddenEdits_.endEditBlock();
}

QPlainTextEdit& TTextPaneQt::Edit() const
{
    if (edit_.isNull()) RaiseInternalError("the memo of a text pane is gone");
    return *edit_;
}

// Drops the pending shift together with the starts it applies to; a leftover shift would displace
// the offsets of a newly built index.
void TTextPaneQt::Forget() const
{
    indexed_ = false;
    start_.clear();
    bytes_.clear();
    shiftFrom_ = 0;
    shift_ = 0;
}

void TTextPaneQt::Append(const std::string& entry)
{
    QPlainTextEdit& edit = Edit();
    const TEditGuard guard(ownEdit_);
    const QString blocks = AsBlocks(entry);
    QTextDocument* doc = edit.document();
    // After Append("") on a cleared pane the document is still empty but counts as one line, so a
    // following Append("x") has to yield two.
    if (!noLines_ && doc->isEmpty()) {
        // The memo shows one empty line; the widget's own append would write over it.
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(blocks);
    } else {
        edit.appendPlainText(blocks);
    }
    noLines_ = false;
    Forget();
}

int TTextPaneQt::LineCount() const { return noLines_ ? 0 : Edit().document()->blockCount(); }

std::string TTextPaneQt::Line(int index) const
{
    if (index < 0 || index >= LineCount()) RaiseRangeError();
    return Ss(Edit().document()->findBlockByNumber(index).text());
}

void TTextPaneQt::SetLine(int index, const std::string& text)
{
    if (index < 0 || index >= LineCount()) RaiseRangeError();
    const TEditGuard guard(ownEdit_);
    const QTextBlock block = Edit().document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    // A block's length includes its separator, so the selection stops one short of it and the next
    // line stays separate. For "abc" at position 10 the length is 4 and the selection ends at 13.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(AsBlocks(text));
    Forget();
}

void TTextPaneQt::Clear()
{
    const TEditGuard guard(ownEdit_);
    Edit().clear();
    noLines_ = true;
    selStart_ = selLength_ = 0;
    Forget();
}

// The lines are joined with "\r\n" and nothing follows the last one. BuildIndex counts the same
// two bytes per line end, so the selection's offsets can be applied directly to this string.
std::string TTextPaneQt::Text() const
{
    if (noLines_) return std::string();
    std::string text;
    const QTextDocument* doc = Edit().document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) text += "\r\n";
        text += Ss(block.text());
    }
    return text;
}

void TTextPaneQt::SetText(const std::string& text)
{
    // Empty text means no lines, whereas setPlainText would leave one empty line to be counted.
    if (text.empty()) {
        Clear();
        return;
    }
    const TEditGuard guard(ownEdit_);
    Edit().setPlainText(AsBlocks(text));
    noLines_ = false;
    selStart_ = selLength_ = 0;
    Forget();
}

void TTextPaneQt::BuildIndex() const
{
    if (indexed_) return;
    Forget();
    if (!noLines_) {
        std::int64_t pos = 0;
        const QTextDocument* doc = Edit().document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const std::int64_t n = Utf8Length(block.text());
            start_.push_back(pos);
            bytes_.push_back(n);
            // The 2 stands for "\r\n": lines "ab" and "cde" start at 0 and 4, and TotalBytes gives
            // 4 + 3 = 7.
            pos += n + 2;
        }
    }
    indexed_ = true;
}

// Blocks after shiftFrom_ have stored starts that lack the pending shift_, so starts have to be
// read through here, not from start_ directly.
std::int64_t TTextPaneQt::Start(std::size_t block) const
{
    return start_[block] + (block > shiftFrom_ ? shift_ : 0);
}

std::int64_t TTextPaneQt::TotalBytes() const
{
    BuildIndex();
    if (start_.empty()) return 0;
    return Start(start_.size() - 1) + bytes_.back();
}

std::size_t TTextPaneQt::LineAt(std::int64_t offset) const
{
    std::size_t lo = 0;
    std::size_t hi = start_.size() - 1;
    while (lo < hi) {
        // Rounds up, because with lo = 1 and hi = 2 rounding down would pick 1 again and the loop
        // would never end.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (Start(mid) <= offset) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Records that the lines after block moved by delta, touching only the starts between this edit
// and the previous one. With starts 0, 4, 9, 14 and a pending shift of 2 after block 0, a delta of
// 3 in block 2 turns the middle starts into 6 and 11 and leaves 5 pending, so block 3 reads as 19.
void TTextPaneQt::ShiftAfter(std::size_t block, std::int64_t delta)
{
    if (delta == 0) return;
    if (shift_ == 0) {
        shiftFrom_ = block;
        shift_ = delta;
    } else if (block >= shiftFrom_) {
        for (std::size_t i = shiftFrom_ + 1; i <= block; ++i) start_[i] += shift_;
        shiftFrom_ = block;
        shift_ += delta;
    } else {
        for (std::size_t i = block + 1; i <= shiftFrom_; ++i) start_[i] += delta;
        shift_ += delta;
    }
}

// Clamps to the text: with 7 bytes, start 5 and length 10 become 5 and 2, and negative values
// become 0.
void TTextPaneQt::Select(int start, int length)
{
    const std::int64_t size = TotalBytes();
    selStart_ = std::max<std::int64_t>(0, std::min<std::int64_t>(start, size));
    selLength_ = std::max<std::int64_t>(0, std::min<std::int64_t>(length, size - selStart_));
}

// Replaces the selection inside a single line and keeps the index valid, so a series of such edits
// needs no rescan. It returns false before changing anything if the text has a line break, there
// are no lines, or the selection leaves the line or splits a character.
bool TTextPaneQt::ReplaceInLine(const std::string& text)
{
    if (HasLineBreak(text)) return false;
    BuildIndex();
    if (start_.empty()) return false;
    const std::size_t line = LineAt(selStart_);
    const std::int64_t from = selStart_ - Start(line);
    const std::int64_t to = from + selLength_;
    if (to > bytes_[line]) return false;
    const QTextBlock block = Edit().document()->findBlockByNumber(static_cast<int>(line));
    const QString content = block.text();
    const qsizetype a = Utf16Index(content, from);
    const qsizetype b = Utf16Index(content, to);
    if (a < 0 || b < 0) return false;

    const QString inserted = Qs(text);
    // Measured on the converted string, as BuildIndex would measure it in the document, so the
    // patched index agrees with a rebuilt one.
    const std::int64_t insertedBytes = Utf8Length(inserted);
    {
        const TEditGuard guard(ownEdit_);
        QTextCursor cursor(Edit().document());
        cursor.setPosition(block.position() + static_cast<int>(a));
        cursor.setPosition(block.position() + static_cast<int>(b), QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
    }
    const std::int64_t delta = insertedBytes - selLength_;
    bytes_[line] += delta;
    ShiftAfter(line, delta);
    selStart_ += insertedBytes;
    selLength_ = 0;
    return true;
}

void TTextPaneQt::ReplaceSelection(const std::string& text)
{
    const std::int64_t size = TotalBytes();
    // The text may have become shorter since the selection was set, for example through SetLine or
    // typing, so the range is clamped again.
    selStart_ = std::min(selStart_, size);
    selLength_ = std::min(selLength_, size - selStart_);
    if (ReplaceInLine(text)) return;
    // Across line ends or characters: through the whole text, as the memory pane does it.
    std::string whole = Text();
    whole.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), text);
    // Computed before SetText, which resets the selection. It is clamped afterwards because
    // splitting into lines again may change the total length.
    const std::int64_t caret = selStart_ + static_cast<std::int64_t>(text.size());
    SetText(whole);
    selStart_ = std::min(caret, TotalBytes());
    selLength_ = 0;
}

// Asks for the widget's own hidden state, so a pane on a page that is not showing still counts as
// visible.
bool TTextPaneQt::IsVisible() const { return !Edit().isHidden(); }

void TTextPaneQt::SetVisible(bool visible)
{
    QPlainTextEdit& edit = Edit();
    // While hidden, edits collect in one open edit block, which defers the document's layout work
    // until it is closed. The null checks keep begin and end paired when the same state is set
    // twice.
    if (!visible && hiddenEdits_.isNull()) {
        hiddenEdits_ = QTextCursor(edit.document());
        hiddenEdits_.beginEditBlock();
    } else if (visible && !hiddenEdits_.isNull()) {
        hiddenEdits_.endEditBlock();
        hiddenEdits_ = QTextCursor();
    }
    edit.setVisible(visible);
}

// ---- grid -------------------------------------------------------------------------------------

TGridQt::TGridQt(QTableWidget* table) : table_(table)
{
    if (table == nullptr) RaiseInternalError("grid without a table");
}

QTableWidget& TGridQt::Table() const
{
    if (table_.isNull()) RaiseInternalError("the table of a grid is gone");
    return *table_;
}

int TGridQt::RowCount() const { return Table().rowCount(); }
int TGridQt::ColCount() const { return Table().columnCount(); }

void TGridQt::SetRowCount(int rows)
{
    if (rows < 0) RaiseRangeError();
    Table().setRowCount(rows);
}

void TGridQt::SetColCount(int cols)
{
    if (cols < 0) RaiseRangeError();
    Table().setColumnCount(cols);
}

std::string TGridQt::Cell(int col, int row) const
{
    const QTableWidget& t = Table();
    if (col < 0 || col >= t.columnCount() || row < 0 || row >= t.rowCount()) RaiseRangeError();
    const QTableWidgetItem* item = t.item(row, col);
    // A table cell without an item reads as empty text. The arguments here are column first, while
    // the widget takes the row first.
    return item != nullptr ? Ss(item->text()) : std::string();
}

void TGridQt::SetCell(int col, int row, const std::string& text)
{
    QTableWidget& t = Table();
    if (col < 0 || col >= t.columnCount() || row < 0 || row >= t.rowCount()) RaiseRangeError();
    if (QTableWidgetItem* item = t.item(row, col)) item->setText(Qs(text));
    else t.setItem(row, col, new QTableWidgetItem(Qs(text)));
}

void SetFixedCells(QTableWidget* table, int rows, int cols)
{
    table->setProperty(FixedRowsProperty, rows);
    table->setProperty(FixedColsProperty, cols);
    // The delegate is installed once; later calls change only the counts, which do not repaint by
    // themselves, hence the viewport update.
    if (dynamic_cast<TFixedCellsDelegate*>(table->itemDelegate()) == nullptr)
        table->setItemDelegate(new TFixedCellsDelegate(table));
    table->viewport()->update();
}

// A table on which SetFixedCells was not called has no such property, and the invalid value
// converts to 0, meaning no fixed cells.
int FixedRows(const QTableWidget* table) { return table->property(FixedRowsProperty).toInt(); }
int FixedCols(const QTableWidget* table) { return table->property(FixedColsProperty).toInt(); }

}  // namespace kv
