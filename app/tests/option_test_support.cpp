/*
 * Drives a window as a user would and reads back item list state for the tests. Pages must be
 * brought to the front and the window shown before clicks, since the clicks are aimed at
 * coordinates taken from the laid-out widgets. The settings come back as plain strings, so a test
 * can compare them before and after an action.
 */
#include "option_test_support.h"

#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QStyleOptionViewItem>

namespace kv::test {

void ShowWithPage(TMainForm& form, std::initializer_list<const char*> pages)
{
    for (const char* page : pages) ShowPage(form.Controls().Widget(page));
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

void ClickItem(QListWidget* list, int index, bool onCheckBox)
{
    QListWidgetItem* item = list->item(index);
    ASSERT_NE(item, nullptr);
    const QRect rect = list->visualItemRect(item);
    // Four pixels in from the right edge, at mid height, keeps the click off the check box at the
    // other end.
    QPoint at(rect.right() - 4, rect.center().y());
    if (onCheckBox) {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = rect;
        // Without HasCheckIndicator the style reserves no room for a check box and gives no usable
        // rectangle.
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        at = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

void UserClickPageTab(TWindowRig& rig, const char* page)
{
    QTabWidget* pages = PageControlOf(rig.Controls().Widget(page));
    ASSERT_NE(pages, nullptr) << page;
    const int index = pages->indexOf(rig.Controls().Widget(page));
    ASSERT_GE(index, 0) << page;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
}

std::vector<std::string> ItemListSettings(TWindowRig& rig)
{
    std::vector<std::string> settings = {"cut-off " + TextOf(rig.Controls(), "opt_cutoffvalue")};
    for (const char* name : {"MLCritList1", "MLCritList2"}) {
        const auto* list = rig.Controls().As<QListWidget>(name);
        std::string entries = std::string(name) + " ";
        for (int i = 0; i < list->count(); ++i)
            entries += (IsItemChecked(list->item(i)) ? "[x]" : "[ ]") + Ss(list->item(i)->text()) + "|";
        settings.push_back(entries);
    }
    return settings;
}

}  // namespace kv::test
