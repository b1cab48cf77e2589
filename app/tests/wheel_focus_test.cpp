// The mouse wheel over a drop-down list: the list takes it only while it has a focus the user gave
// it. Without the focus, or with one that a page shown again gave back, the notch goes on to the
// page, which its scroll area scrolls, and the list keeps its option; during a run the busy lock
// refuses the notch as it refuses any other input.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "option_test_support.h"
#include "run_test_support.h"

namespace kv::test {
namespace {

// The widget under the pointer at a point of a control (for an editable list its edit field), to
// which the window system delivers the pointer's events; nullptr when another covers the point.
QWidget* UnderPointer(QWidget* over, QPoint at)
{
    QWidget* window = over->window();
    QWidget* target = window->childAt(window->mapFromGlobal(over->mapToGlobal(at)));
    const bool reached = target != nullptr && (target == over || over->isAncestorOf(target));
    EXPECT_TRUE(reached) << Ss(over->objectName()) << " covered by "
                         << (target != nullptr ? Ss(target->objectName()) : "nothing");
    return reached ? target : nullptr;
}

// One notch of the wheel over the middle of a control, delivered as the window system delivers it:
// to the widget under the pointer and spontaneous, so that the toolkit gives the focus as the
// focus policies say and hands an ignored notch on to the parents. up: away from the user (the
// list's previous option, the page's top).
void WheelNotch(QWidget* over, bool up)
{
    QWidget* target = UnderPointer(over, over->rect().center());
    ASSERT_NE(target, nullptr);
    const QPoint global = over->mapToGlobal(over->rect().center());
    QWheelEvent notch(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&notch);
    QApplication::instance()->notify(target, &notch);
}

QScrollArea* ScrollAreaOf(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

struct TWheelCase {
    const char* List;
    std::vector<const char*> Pages;
    std::vector<const char*> Switches;  // check boxes that enable the list
    bool BootstrapPanel;                // opened beside the list: the page is in a scroll area and scrolls
};

class WheelOverAList : public TRunTest {};

TEST_P(WheelOverAList, TakenOnlyWithTheFocusOtherwiseThePageScrolls)
{
    TWindowRig& rig = Rig();
    PutStoreData(rig, ReadRunData(TestDataPath("run_items.dat")), "items.dat");
    // Lower than the page with the bootstrap panel, which scrolls, as on a 1024 x 768 desktop with
    // its fonts.
    rig.Form->resize(1024, 600);
    rig.Form->AboutTimerTimer();  // the about panel lies over the pages until its timer hides it
    const TWheelCase cases[] = {
        {"random_count", {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}, {"opt_rnd"}, true},
        {"opt_boot_m", {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}, {"opt_do_boot"}, true},
        {"opt_gamma", {"RM_MOD_View", "MOD_RM_Page", "RMDET_est"}, {}, false},
        {"wghtvarbox", {"RM_DAT_View", "DAT_GRID_Page"}, {}, false},
    };
    for (const TWheelCase& c : cases) {
        SCOPED_TRACE(c.List);
        for (const char* page : c.Pages) ShowPage(rig.Controls().Widget(page));
        for (const char* name : c.Switches) SetChecked(rig, name, true);
        QWidget* panel = rig.Controls().Widget("opt_boot_box");
        if (c.BootstrapPanel && !panel->isVisible()) rig.Controls().As<QPushButton>("do_boot_but")->click();
        ShowWithPage(*rig.Form, {});
        QCoreApplication::processEvents();
        auto* list = rig.Controls().As<QComboBox>(c.List);
        ASSERT_TRUE(list->isVisible() && list->isEnabled());
        ASSERT_GE(list->count(), 3);
        list->setCurrentIndex(1);
        QScrollArea* area = ScrollAreaOf(list);
        ASSERT_EQ(area != nullptr, c.BootstrapPanel);
        QScrollBar* bar = area != nullptr ? area->verticalScrollBar() : nullptr;
        // The pointer moves over the list, which the page shows well inside its visible part.
        const auto pointAtList = [&] {
            if (area != nullptr) area->ensureWidgetVisible(list, 50, area->viewport()->height() / 3);
            return bar != nullptr ? bar->value() : 0;
        };
        const int scrolled = pointAtList();
        if (bar != nullptr) {
            ASSERT_GT(bar->maximum(), 0);
        }
        const bool up = bar != nullptr && scrolled == bar->maximum();

        // Without the focus: the option stays, the list gets no focus, the page moves.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        WheelNotch(list, up);
        EXPECT_EQ(list->currentIndex(), 1);
        EXPECT_FALSE(list->hasFocus());
        if (bar != nullptr) {
            EXPECT_NE(bar->value(), scrolled);
            EXPECT_EQ(bar->value() < scrolled, up);
        }

        // With the focus the wheel changes the option, as it always did, and the page stays.
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        const int page = pointAtList();
        WheelNotch(list, up);
        EXPECT_EQ(list->currentIndex(), up ? 0 : 2);
        EXPECT_EQ(bar != nullptr ? bar->value() : 0, page);

        // While a run processes its pending events the lock refuses the notch: nothing moves.
        std::string refusal;
        QTimer::singleShot(0, rig.Form.get(), [&] {
            rig.Form->SetStatusText(0, "");
            WheelNotch(list, !up);
            refusal = rig.Form->StatusText(0);
        });
        rig.Form->ProcessPendingEvents();
        EXPECT_EQ(refusal, "  Busy: wait until the current run or job has ended.");
        EXPECT_EQ(list->currentIndex(), up ? 0 : 2);
        EXPECT_EQ(bar != nullptr ? bar->value() : 0, page);
    }
    EXPECT_TRUE(rig.Prompts.Messages.empty());
}

// A page shown again: the toolkit gives the focus back to the list that had it on that page, or
// hands a sheet's first list the focus that was on the sheet before, without the user's doing.
// Such a list lets the notch go on to the page until the user clicks it or moves into it with the
// keys; then it takes the wheel.
struct TShownAgainCase {
    const char* List;
    std::vector<const char*> Pages;     // the tabs clicked to reach the list, outermost first
    std::vector<const char*> Switches;  // check boxes that enable the list
    bool BootstrapPanel;
    // The option the user chooses in the list (a click, the arrow keys and Enter in its
    // drop-down) before the tab Away is clicked and then the list's own tab again; -1: the user
    // clicks into the item list on the GRID sheet and then the tab of the list's sheet.
    int Chosen;
    const char* Away;
    // How the user then gives the list the focus: a click, Tab from the control before it or
    // Shift+Tab from the one after it.
    enum { Click, Tab, Backtab } Reach;
};

// A click at a point of a control, delivered to the widget under the pointer. The offscreen
// platform activates a drop-down's window only when it processes its events, as a window system
// does at once.
void ClickAt(QWidget* over, QPoint at)
{
    QWidget* target = UnderPointer(over, at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(over, at));
    QCoreApplication::processEvents();
}

// A click on the arrow of the list opens its drop-down.
QAbstractItemView* OpenDropDown(QComboBox* list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    ClickAt(list, list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list).center());
    return list->view()->isVisible() ? list->view() : nullptr;
}

// A key in the open drop-down that closes it (Enter or Escape), and the main window active again.
void CloseDropDown(QComboBox* list, Qt::Key key)
{
    QTest::keyClick(list->view(), key);
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->view()->isVisible());
    ASSERT_EQ(QApplication::activeWindow(), list->window());
}

// The user opens the list and chooses the option with the keys in its drop-down.
void ChooseInDropDown(QComboBox* list, int option)
{
    QAbstractItemView* view = OpenDropDown(list);
    ASSERT_NE(view, nullptr);
    for (int guard = 0; view->currentIndex().row() != option && guard < 20; ++guard)
        QTest::keyClick(view, view->currentIndex().row() < option ? Qt::Key_Down : Qt::Key_Up);
    CloseDropDown(list, Qt::Key_Return);
    ASSERT_EQ(list->currentIndex(), option);
}

// A click into the middle of the list (into the edit field of an editable one); the drop-down
// that a click opens is closed again with Escape.
void ClickList(QComboBox* list)
{
    ClickAt(list, list->rect().center());
    if (list->view()->isVisible()) CloseDropDown(list, Qt::Key_Escape);
}

// Tab (forward) or Shift+Tab pressed on the control next to the list in the tab order.
void TabInto(QComboBox* list, bool forward)
{
    QWidget* from = list;
    do
        from = forward ? from->previousInFocusChain() : from->nextInFocusChain();
    while (from != list && !(from->isVisible() && from->isEnabled() && (from->focusPolicy() & Qt::TabFocus) != 0));
    ASSERT_NE(from, list);
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
}

TEST_P(WheelOverAList, AFocusAPageGaveBackLetsTheNotchGoOnUntilTheUserReachesTheList)
{
    TWindowRig& rig = Rig();
    PutStoreData(rig, ReadRunData(TestDataPath("run_items.dat")), "items.dat");
    rig.Form->resize(1024, 600);
    rig.Form->AboutTimerTimer();
    ShowWithPage(*rig.Form, {});
    const TShownAgainCase cases[] = {
        {"wghtvarbox", {"RM_DAT_View", "DAT_GRID_Page"}, {}, false, 3, "RM_OUT_View", TShownAgainCase::Tab},
        {"LRTAlpha", {"RM_OPT_VIEW", "OPT_GEN_Page"}, {}, false, 1, "RM_OUT_View", TShownAgainCase::Backtab},
        {"opt_boot_alg", {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}, {"opt_do_boot"}, true, 1, "RM_OUT_View",
         TShownAgainCase::Click},
        {"opt_boot_alg", {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}, {"opt_do_boot"}, true, 2, "RMDET_est",
         TShownAgainCase::Tab},
        {"opt_mvtreat", {"RM_DAT_View", "DAT_MIS_Page"}, {}, false, -1, nullptr, TShownAgainCase::Click},
        {"SimObs", {"RM_DAT_View", "DAT_SIM_Page"}, {}, false, -1, nullptr, TShownAgainCase::Click},
    };
    for (const TShownAgainCase& c : cases) {
        SCOPED_TRACE(std::string(c.List) + (c.Away != nullptr ? std::string(" away to ") + c.Away : ""));
        auto* list = rig.Controls().As<QComboBox>(c.List);
        const int before = c.Chosen >= 0 ? c.Chosen : list->currentIndex();
        if (c.Chosen >= 0) {
            for (const char* page : c.Pages) UserClickPageTab(rig, page);
            for (const char* name : c.Switches) SetChecked(rig, name, true);
            if (c.BootstrapPanel && !rig.Controls().Widget("opt_boot_box")->isVisible())
                QTest::mouseClick(rig.Controls().Widget("do_boot_but"), Qt::LeftButton);
            ChooseInDropDown(list, c.Chosen);
            UserClickPageTab(rig, c.Away);
            EXPECT_FALSE(list->isVisible());
            // Back by the tab beside Away.
            const QTabWidget* tabs = PageControlOf(rig.Controls().Widget(c.Away));
            for (const char* page : c.Pages)
                if (PageControlOf(rig.Controls().Widget(page)) == tabs) UserClickPageTab(rig, page);
        } else {
            UserClickPageTab(rig, "RM_DAT_View");
            UserClickPageTab(rig, "DAT_GRID_Page");
            auto* items = rig.Controls().As<QListWidget>("usevarlist");
            ClickItem(items, 0, false);
            ASSERT_TRUE(items->hasFocus());
            UserClickPageTab(rig, c.Pages.back());
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->isVisible() && list->isEnabled());
        // The focus is the list's again, though the user neither clicked it nor moved into it.
        ASSERT_TRUE(list->hasFocus());
        QScrollArea* area = ScrollAreaOf(list);
        ASSERT_EQ(area != nullptr, c.BootstrapPanel);
        QScrollBar* bar = area != nullptr ? area->verticalScrollBar() : nullptr;
        if (area != nullptr) area->ensureWidgetVisible(list, 50, area->viewport()->height() / 3);
        const int scrolled = bar != nullptr ? bar->value() : 0;
        const bool up = bar != nullptr && scrolled == bar->maximum();

        // The notch of a user scrolling the page: the option stays, the page moves.
        WheelNotch(list, up);
        EXPECT_EQ(list->currentIndex(), before);
        if (bar != nullptr) {
            EXPECT_NE(bar->value(), scrolled);
            EXPECT_EQ(bar->value() < scrolled, up);
        }

        // Clicked or moved into with the keys, the list takes the wheel.
        if (c.Reach == TShownAgainCase::Click)
            ClickList(list);
        else
            TabInto(list, c.Reach == TShownAgainCase::Tab);
        ASSERT_TRUE(list->hasFocus());
        if (area != nullptr) area->ensureWidgetVisible(list, 50, area->viewport()->height() / 3);
        const int page = bar != nullptr ? bar->value() : 0;
        const int option = list->currentIndex();
        WheelNotch(list, option > 0);
        EXPECT_EQ(list->currentIndex(), option > 0 ? option - 1 : option + 1);
        EXPECT_EQ(bar != nullptr ? bar->value() : 0, page);
        SelectItem(list, before);
    }
    EXPECT_TRUE(rig.Prompts.Messages.empty()) << rig.Prompts.Messages.front();
}

// The bootstrap panel and its button exist in developer mode only.
INSTANTIATE_TEST_SUITE_P(Editions, WheelOverAList, ::testing::Values(0), EditionName);

}  // namespace
}  // namespace kv::test
