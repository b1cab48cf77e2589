#include "option_test_support.h"

#include <QStyle>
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
    QPoint at(rect.right() - 4, rect.center().y());
    if (onCheckBox) {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = rect;
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        at = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace kv::test
