// The custom bootstrap sample size is checked when the focus leaves its box for another control
// of the window, and only then: not when the window loses its activation, and not again when the
// message itself takes the activation away.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopedValueRollback>

#include "option_test_support.h"

namespace kv::test {
namespace {

class CustomSampleSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowWithPage(*Rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
        Rig.Controls().As<QPushButton>("do_boot_but")->click();
        Rig.Controls().As<QCheckBox>("opt_do_boot")->setChecked(true);
        Rig.Controls().As<QCheckBox>("opt_boot_ncust")->setChecked(true);
        QCoreApplication::processEvents();
    }
    QLineEdit* Box() { return Rig.Controls().As<QLineEdit>("opt_boot_custn"); }
    // Leaves the box with the Tab key and lets the window settle.
    void Leave()
    {
        ASSERT_EQ(QApplication::focusWidget(), Box());
        QTest::keyClick(Box(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    TWindowRig Rig{0};
};

TEST_F(CustomSampleSize, CheckingCustomMovesTheFocusIntoTheBox)
{
    EXPECT_EQ(QApplication::focusWidget(), Box());
    EXPECT_TRUE(Box()->isEnabled());
}

TEST_F(CustomSampleSize, SizesBeyondTheLimitOrNoNumberKeepTheFocus)
{
    struct TCase {
        const char* Text;
        const char* Message;  // empty: passes
    };
    const TCase cases[] = {
        {"5000", ""},
        {"0", ""},
        {"5001", "Error: Value exceeds admissible maximum of 5000"},
        {"", "Error: Invalid value "},
        {"12a", "Error: Invalid value 12a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Box()->setFocus(Qt::OtherFocusReason);
        Box()->setText(Qs(c.Text));
        Rig.Prompts.Messages.clear();
        Leave();
        if (*c.Message == '\0') {
            EXPECT_TRUE(Rig.Prompts.Messages.empty());
            EXPECT_NE(QApplication::focusWidget(), Box());
        } else {
            EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{c.Message});
            EXPECT_EQ(QApplication::focusWidget(), Box());
        }
    }
}

TEST_F(CustomSampleSize, LosingTheWindowsActivationChecksNothing)
{
    Box()->setText(QStringLiteral("5001"));
    ASSERT_EQ(QApplication::focusWidget(), Box());
    QLineEdit other;  // a window whose control takes the focus, as another program's does
    other.setFocus();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &other);
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
}

// A message box takes the activation while it shows, and gives it back when it closes. The
// scripted prompt does the same with a window of its own.
class TActivatingPrompts : public TScriptedPrompts {
public:
    QWidget* Main = nullptr;
    void ShowMessage(const std::string& text) override
    {
        TScriptedPrompts::ShowMessage(text);
        if (showing_) {
            ADD_FAILURE() << "a message while the message shows: " << text;
            return;
        }
        const QScopedValueRollback<bool> showing(showing_, true);
        QWidget box;
        box.setWindowTitle(QStringLiteral("message"));
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
        Main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Main));
    }

private:
    bool showing_ = false;
};

// Needs a real window system: run under xvfb-run with QT_QPA_PLATFORM=xcb.
TEST(CustomSampleSizeOnDisplay, OneMessagePerLeaveWhileTheMessageTakesTheActivation)
{
    App();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X display";
    TActivatingPrompts prompts;
    TFixedClock clock;
    TFixedScreen screen;
    TCountingBeeper beeper;
    TMainForm form(0, TServices{&prompts, &clock, &screen, &beeper}, AnalysisData);
    prompts.Main = &form;
    ShowWithPage(form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
    form.Controls().As<QPushButton>("do_boot_but")->click();
    form.Controls().As<QCheckBox>("opt_do_boot")->setChecked(true);
    form.Controls().As<QCheckBox>("opt_boot_ncust")->setChecked(true);
    auto* box = form.Controls().As<QLineEdit>("opt_boot_custn");
    box->setText(QStringLiteral("5001"));
    for (std::size_t leave = 1; leave <= 3; ++leave) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.Messages.size() >= leave; }));
        // Let the window system deliver what the message's activation stirred up.
        QTest::qWait(200);
        EXPECT_EQ(prompts.Messages.size(), leave);
    }
}

}  // namespace
}  // namespace kv::test
