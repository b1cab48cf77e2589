// The memo and grid adapters behave as the in-memory panes that the computing core is tested
// with: the same operations give the same lines.
#include <QPlainTextEdit>
#include <QTableWidget>

#include "app_test_support.h"
#include "textpane_qt.h"

namespace kv::test {
namespace {

// Runs scripted operations on a TTextPaneQt over a real QPlainTextEdit and on a MemoryTextPane,
// whose lines and text are the expected result. The scripts are plain data: Apply turns a TOp into
// calls on ITextPane, so both panes are driven in the same way. Further tests cover a long run of
// replacements, text that reaches the widget past the adapter, and the bounds of TGridQt. App()
// comes first in each test, because Qt needs its application object before a widget is made.
struct TOp {
    enum Kind { Append, SetLine, Clear, SetText, Replace } What;
    std::string Text;
    int A = 0;  // line index, or selection start
    int B = 0;  // selection length
};

// The operations run in order on one pane, so a step starts from what the steps before it left.
struct TScript {
    const char* Name;
    std::vector<TOp> Ops;
};

// Built at the first call and kept. The start of a Replace is an offset into the whole text, where
// a line end takes two characters: 2 and 5 in "abc\r\ndef\r\nghi" cover c, the line end, d and e,
// which leaves "abXf" as the first line. In the umlauts script, 8 and 2 are the two UTF-8 bytes of
// the ö.
const std::vector<TScript>& Scripts()
{
    static const std::vector<TScript> scripts = {
        {"appends", {{TOp::Append, "one"}, {TOp::Append, "two\r\nthree"}, {TOp::Append, "four\nfive\rsix"}}},
        {"empty entries", {{TOp::Append, ""}, {TOp::Append, ""}, {TOp::Append, "x"}, {TOp::Append, "\r\n"}}},
        {"set line", {{TOp::Append, "a\r\nb\r\nc"}, {TOp::SetLine, "B", 1}, {TOp::SetLine, "", 0}, {TOp::SetLine, "Z", 2}}},
        {"clear and again", {{TOp::Append, "a\r\nb"}, {TOp::Clear, ""}, {TOp::Append, "c"}, {TOp::Append, ""}}},
        {"set text", {{TOp::SetText, "p\r\nq\r\nr"}, {TOp::Append, "s"}, {TOp::SetText, ""}, {TOp::Append, "t"}}},
        {"one empty line then append", {{TOp::SetText, "\r\n"}, {TOp::Append, "after"}}},
        {"replace inside a line",
         {{TOp::Append, "  0.500  1.250\r\n  2.000  3.500"}, {TOp::Replace, ",", 5, 1}, {TOp::Replace, ",", 12, 1},
          {TOp::Replace, ",", 20, 1}}},
        {"replace across lines", {{TOp::Append, "abc\r\ndef\r\nghi"}, {TOp::Replace, "X", 2, 5}, {TOp::Append, "j"}}},
        {"replace with line breaks", {{TOp::Append, "abc\r\ndef"}, {TOp::Replace, "1\r\n2", 1, 1}}},
        {"replace beyond the end", {{TOp::Append, "abc"}, {TOp::Replace, "yz", 2, 10}, {TOp::Replace, "!", 99, 3}}},
        {"umlauts", {{TOp::Append, "Martin-Löf test\r\nÄÖÜ"}, {TOp::Replace, "oe", 8, 2}, {TOp::SetLine, "ß", 1}}},
    };
    return scripts;
}

void Apply(ITextPane& pane, const TOp& op)
{
    switch (op.What) {
    case TOp::Append: pane.Append(op.Text); break;
    case TOp::SetLine: pane.SetLine(op.A, op.Text); break;
    case TOp::Clear: pane.Clear(); break;
    case TOp::SetText: pane.SetText(op.Text); break;
    case TOp::Replace:
        // The replacement acts on the current selection, so the selection has to be made first.
        pane.Select(op.A, op.B);
        pane.ReplaceSelection(op.Text);
        break;
    }
}

// Goes through LineCount and Line, so these two are tested along with the operations.
std::vector<std::string> LinesOf(const ITextPane& pane)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pane.LineCount(); ++i) lines.push_back(pane.Line(i));
    return lines;
}

TEST(TextPaneQt, FollowsTheMemoryPaneStepByStep)
{
    App();
    for (const TScript& script : Scripts()) {
        SCOPED_TRACE(script.Name);
        QPlainTextEdit edit;
        TTextPaneQt pane(&edit);
        MemoryTextPane oracle;
        int step = 0;
        for (const TOp& op : script.Ops) {
            // The step number, counted from 0, names the operation after which the panes first
            // differ.
            SCOPED_TRACE(step++);
            Apply(pane, op);
            Apply(oracle, op);
            EXPECT_EQ(LinesOf(pane), oracle.Lines());
            EXPECT_EQ(pane.Text(), oracle.Text());
        }
    }
}

TEST(TextPaneQt, ManyReplacementsAlongALongListingMatchTheMemoryPane)
{
    App();
    QPlainTextEdit edit;
    TTextPaneQt pane(&edit);
    MemoryTextPane oracle;
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back("   item " + std::to_string(i) + "   0.5  -1.25   3.0");
    AppendLines(pane, lines);
    AppendLines(oracle, lines);
    // Decimal points to commas from left to right, as the log's conversion does.
    for (;;) {
        // The position is taken from the memory pane and used for both. A comma is as long as the
        // point it replaces, so the offsets of the two panes stay equal, and the loop ends when
        // the 600 points of the 200 lines are gone.
        const std::size_t at = oracle.Text().find('.');
        if (at == std::string::npos) break;
        for (ITextPane* p : {static_cast<ITextPane*>(&pane), static_cast<ITextPane*>(&oracle)}) {
            p->Select(static_cast<int>(at), 1);
            p->ReplaceSelection(",");
        }
    }
    EXPECT_EQ(pane.Text(), oracle.Text());
    EXPECT_EQ(pane.LineCount(), 200);
    EXPECT_EQ(pane.Line(7), "   item 7   0,5  -1,25   3,0");
}

TEST(TextPaneQt, TypedTextIsSeenAndBadLinesAreRangeErrors)
{
    App();
    QPlainTextEdit edit;
    TTextPaneQt pane(&edit);
    // The document of an empty QPlainTextEdit still has one block, yet the pane must report no
    // lines.
    EXPECT_EQ(pane.LineCount(), 0);
    // Put in past the adapter, which therefore has to read the widget and cannot rely on a copy of
    // its own.
    edit.setPlainText(QStringLiteral("typed\nby hand"));
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.Line(1), "by hand");
    // With two lines, index 2 is the first one outside.
    EXPECT_THROW(pane.Line(2), ERunError);
    EXPECT_THROW(pane.SetLine(-1, "x"), ERunError);
    pane.SetVisible(false);
    EXPECT_FALSE(pane.IsVisible());
    // The widget was never shown, so isVisible would be false in any case; isHidden tells that it
    // was hidden explicitly.
    EXPECT_TRUE(edit.isHidden());
}

TEST(GridQt, CellsByColumnThenRowWithCheckedBounds)
{
    App();
    // Qt takes rows before columns and the adapter columns before rows, so cell (2, 1) of the grid
    // is item (1, 2) of the table.
    QTableWidget table(2, 3);
    TGridQt grid(&table);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 3);
    grid.SetCell(2, 1, "c2r1");
    EXPECT_EQ(grid.Cell(2, 1), "c2r1");
    EXPECT_EQ(table.item(1, 2)->text(), QStringLiteral("c2r1"));
    // Nothing was written here, so the table has no item for the cell; it must read as empty.
    EXPECT_EQ(grid.Cell(0, 0), "");
    // One step outside on each of the four sides, for reading and for writing.
    const std::pair<int, int> outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const auto& [col, row] : outside) {
        EXPECT_THROW(grid.Cell(col, row), ERunError) << col << "," << row;
        EXPECT_THROW(grid.SetCell(col, row, "x"), ERunError) << col << "," << row;
    }
    grid.SetRowCount(5);
    grid.SetColCount(1);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_THROW(grid.SetRowCount(-1), ERunError);
}

}  // namespace
}  // namespace kv::test
