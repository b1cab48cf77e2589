// Pieces shared by the tests of the option handlers: what the pages hold, what is enabled, and
// acting on controls as a user or as code does.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <string>

#include "app_test_support.h"

namespace kv::test {

// Every value a run or a handler could read: check states, texts, selections, list items and
// grid cells, by control name.
inline std::map<std::string, std::string> PageValues(const TControlRegistry& controls)
{
    std::map<std::string, std::string> values;
    for (const std::string& name : controls.Names()) {
        const QWidget* w = controls.Widget(name);
        std::string v;
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->isCheckable()) v = b->isChecked() ? "on" : "off";
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            v = Ss(e->text());
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            v = std::to_string(c->currentIndex()) + ":" + Ss(c->currentText());
        } else if (auto* l = qobject_cast<const QListWidget*>(w)) {
            for (int i = 0; i < l->count(); ++i)
                v += Ss(l->item(i)->text()) + (l->item(i)->checkState() == Qt::Checked ? "+|" : "-|");
        } else if (auto* t = qobject_cast<const QTableWidget*>(w)) {
            v = std::to_string(t->columnCount()) + "x" + std::to_string(t->rowCount());
            for (int r = 0; r < t->rowCount(); ++r)
                for (int col = 0; col < t->columnCount(); ++col)
                    v += "|" + (t->item(r, col) ? Ss(t->item(r, col)->text()) : "");
        } else if (auto* p = qobject_cast<const QLabel*>(w)) {
            v = Ss(p->text());
        }
        values[name] = v;
    }
    return values;
}

inline std::map<std::string, bool> EnabledStates(const TControlRegistry& controls)
{
    std::map<std::string, bool> states;
    for (const std::string& name : controls.Names()) states[name] = controls.Widget(name)->isEnabled();
    return states;
}

// Picks item index of a list box with the arrow keys, as a user does: each step that changes
// the selection is an activation.
inline void ChooseItem(QComboBox* box, int index)
{
    for (int guard = 0; box->currentIndex() != index && guard < 100; ++guard)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(box->currentIndex(), index) << Ss(box->objectName());
}

// Fills a check list with checkable items; checked: the indices that carry a mark.
inline void FillCheckList(QListWidget* list, const std::vector<std::string>& texts, const std::vector<int>& checked)
{
    list->clear();
    for (const std::string& text : texts) {
        auto* item = new QListWidgetItem(Qs(text), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (int i : checked) list->item(i)->setCheckState(Qt::Checked);
}

inline std::vector<int> CheckedItems(const QListWidget* list)
{
    std::vector<int> checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) checked.push_back(i);
    return checked;
}

// Shows the window with the page of a control in front, so that mouse and focus work on it.
void ShowWithPage(TMainForm& form, std::initializer_list<const char*> pages);

// A click on the tab of a page (a main page or a sheet inside one), as the user makes it.
void UserClickPageTab(TWindowRig& rig, const char* page);

// The settings that leaving the item list rebuilds: the cut-off and both Martin-Löf lists.
std::vector<std::string> ItemListSettings(TWindowRig& rig);

// A left click on an item of a check list: on its check box, or on its text.
void ClickItem(QListWidget* list, int index, bool onCheckBox);

}  // namespace kv::test
