// The snapshot button on a real X display (the xcb platform, under xvfb-run): the picture of the
// window reaches the system clipboard and the button shows again. Without a display it skips.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <cstdlib>

#include "app_test_support.h"

namespace kv::test {
namespace {

TEST(SnapshotOnADisplay, TheWindowsPictureReachesTheClipboard)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
    qputenv("QT_QPA_PLATFORM", "xcb");
    TWindowRig rig(0);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    rig.Form->resize(1000, 720);
    rig.Form->show();
    rig.Form->AboutTimerTimer();
    QApplication::processEvents();
    QGuiApplication::clipboard()->clear();
    auto* button = rig.Controls().As<QPushButton>("snapbut");
    button->click();
    QApplication::processEvents();
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), rig.Form->size());
    EXPECT_TRUE(button->isVisible());
    // The picture shows the window: the colour of the status bar's corner is not blank.
    EXPECT_NE(picture.pixelColor(5, picture.height() - 5), QColor(Qt::transparent));
}

}  // namespace
}  // namespace kv::test
