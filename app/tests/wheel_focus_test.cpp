// The mouse wheel over a drop-down list: the list takes it only while it has the focus. Without
// the focus the notch goes on to the page, which its scroll area scrolls, and the list keeps its
// option; during a run the busy lock refuses the notch as it refuses any other input.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "option_test_support.h"
#include "run_test_support.h"

namespace kv::test {
namespace {

// One notch of the wheel over the middle of a control, delivered as the window system delivers it:
// to the widget under the pointer (for an editable list its edit field) and spontaneous, so that
// the toolkit gives the focus as the focus policies say and hands an ignored notch on to the
// parents. up: away from the user (the list's previous option, the page's top).
void WheelNotch(QWidget* over, bool up)
{
    QWidget* window = over->window();
    const QPoint global = over->mapToGlobal(over->rect().center());
    QWidget* target = window->childAt(window->mapFromGlobal(global));
    ASSERT_TRUE(target != nullptr && (target == over || over->isAncestorOf(target)))
        << Ss(over->objectName()) << " covered by " << (target != nullptr ? Ss(target->objectName()) : "nothing");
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

// The bootstrap panel and its button exist in developer mode only.
INSTANTIATE_TEST_SUITE_P(Editions, WheelOverAList, ::testing::Values(0), EditionName);

}  // namespace
}  // namespace kv::test
