// Every option control and every start-up list against the window's tables (tests/data), in both
// editions of one binary.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <charconv>
#include <fstream>
#include <map>
#include <set>

#include "app_test_support.h"

namespace kv::test {
namespace {

std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(separator, from);
        fields.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return fields;
        from = at + 1;
    }
}

// The data lines of a table file: no comment lines, no line ends.
std::vector<std::string> DataLines(const char* file)
{
    std::ifstream in(std::string(KV_APP_TEST_DATA) + "/" + file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

struct TControlRow {
    std::string Name, Kind, Caption, State, Enabled, Hint;
    std::set<std::string> Flags;
    std::string MaxLength;
};

std::vector<TControlRow> ControlRows()
{
    std::vector<TControlRow> rows;
    for (const std::string& line : DataLines("controls.tsv")) {
        const std::vector<std::string> f = Fields(line, '\t');
        EXPECT_EQ(f.size(), 8u) << line;
        if (f.size() != 8) continue;
        TControlRow row{f[0], f[1], f[2], f[3], f[4], f[5], {}, f[7]};
        for (const std::string& flag : Fields(f[6], ','))
            if (!flag.empty()) row.Flags.insert(flag);
        rows.push_back(row);
    }
    return rows;
}

// The value a run would read from the control, as the tables write it.
std::string StateOf(const QWidget* w)
{
    if (auto* c = qobject_cast<const QCheckBox*>(w)) return c->isChecked() ? "checked" : "unchecked";
    if (auto* r = qobject_cast<const QRadioButton*>(w)) return r->isChecked() ? "selected" : "unselected";
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return "=" + Ss(e->text());
    if (auto* l = qobject_cast<const QLabel*>(w)) return "=" + Ss(l->text());
    if (auto* b = qobject_cast<const QComboBox*>(w)) return "#" + std::to_string(b->currentIndex()) + ":" + Ss(b->currentText());
    return "";
}

int MaxLengthOf(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->maxLength();
    if (auto* b = qobject_cast<const QComboBox*>(w); b != nullptr && b->lineEdit() != nullptr)
        return b->lineEdit()->maxLength();
    return QLineEdit().maxLength();
}

class ControlTable : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ControlTable, EveryOptionControlMatchesItsRow)
{
    TWindowRig rig(GetParam());
    const bool developer = GetParam() == 0;
    const std::vector<TControlRow> rows = ControlRows();
    ASSERT_GT(rows.size(), 200u);
    for (const TControlRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TControlEntry* entry = rig.Controls().Find(row.Name);
        ASSERT_NE(entry, nullptr);
        const QWidget* w = entry->Widget;
        EXPECT_EQ(KindName(entry->Kind), row.Kind);
        EXPECT_EQ(CaptionOf(*entry), row.Caption);
        if (!row.State.empty()) {
            EXPECT_EQ(StateOf(w), row.State);
        }
        EXPECT_EQ(w->isEnabled(), row.Enabled == "yes");
        EXPECT_EQ(Ss(w->toolTip()), row.Hint);
        const bool dev = row.Flags.count("dev") != 0;
        EXPECT_EQ(entry->DeveloperOnly, dev);
        const bool shown = row.Flags.count("hidden") == 0 && (!dev || developer);
        EXPECT_EQ(IsShown(w), shown);
        if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            EXPECT_EQ(e->isReadOnly(), row.Flags.count("ro") != 0);
        }
        if (auto* t = qobject_cast<const QTableWidget*>(w)) {
            EXPECT_EQ(t->editTriggers() == QAbstractItemView::NoEditTriggers, row.Flags.count("ro") != 0);
        }
        if (auto* b = qobject_cast<const QComboBox*>(w)) {
            EXPECT_EQ(b->isEditable(), row.Flags.count("editable") != 0);
            EXPECT_NE(row.Flags.count("editable") + row.Flags.count("pick"), 0u) << "list box row without its kind";
        }
        int limit = QLineEdit().maxLength();
        if (!row.MaxLength.empty())
            std::from_chars(row.MaxLength.data(), row.MaxLength.data() + row.MaxLength.size(), limit);
        EXPECT_EQ(MaxLengthOf(w), limit);
    }
}

TEST_P(ControlTable, EveryStartupListHasItsItemsAndSelection)
{
    TWindowRig rig(GetParam());
    const std::vector<std::string> lines = DataLines("lists.tsv");
    ASSERT_GT(lines.size(), 40u);
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Fields(line, '\t');
        ASSERT_EQ(f.size(), 3u) << line;
        SCOPED_TRACE(f[0]);
        auto* box = rig.Controls().As<QComboBox>(f[0]);
        const std::vector<std::string> expected = f[1].empty() ? std::vector<std::string>{} : Fields(f[1], '|');
        EXPECT_EQ(ItemsOf(box), expected);
        if (f[2].empty()) {
            EXPECT_EQ(box->currentIndex(), -1);
            EXPECT_EQ(Ss(box->currentText()), "");
        } else {
            EXPECT_EQ(Ss(box->currentText()), f[2]);
            ASSERT_GE(box->currentIndex(), 0);
            EXPECT_EQ(Ss(box->itemText(box->currentIndex())), f[2]);
        }
    }
}

TEST_P(ControlTable, DeveloperOnlyControlsAreExactlyTheListedOnes)
{
    TWindowRig rig(GetParam());
    const std::vector<std::string> listed = DataLines("developer_only.txt");
    const std::set<std::string> expected(listed.begin(), listed.end());
    const std::vector<std::string> marked = rig.Controls().DeveloperOnlyNames();
    EXPECT_EQ(std::set<std::string>(marked.begin(), marked.end()), expected);
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsShown(rig.Controls().Widget(name)), GetParam() == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ControlTable, ::testing::Values(100, 0), EditionName);

// A run reads hidden controls too, so the standard build must leave every control, hidden or
// not, in the state that developer mode shows.
TEST(Editions, HidingChangesNoValueARunReads)
{
    TWindowRig standard(100);
    TWindowRig developer(0);
    int compared = 0;
    for (const std::string& name : standard.Controls().Names()) {
        SCOPED_TRACE(name);
        const QWidget* a = standard.Controls().Widget(name);
        const QWidget* b = developer.Controls().Widget(name);
        EXPECT_EQ(a->isEnabled(), b->isEnabled());
        if (name == "projpathlabel") continue;  // the current folder
        EXPECT_EQ(StateOf(a), StateOf(b));
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace kv::test
