// A few pixels of the real drawing, rendered offscreen.
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>

#include "app_test_support.h"

namespace kv::test {
namespace {

QImage Rendered(QWidget* w)
{
    w->ensurePolished();
    return w->grab().toImage();
}

TEST(Rendering, HeaderBandsAndClassColoursArePaintedInTheirColours)
{
    TWindowRig rig(0);
    rig.Form->resize(1100, 760);
    rig.Form->show();
    const std::pair<const char*, QColor> painted[] = {{"hdr_ctt", QColor(0, 79, 153)},
                                                      {"hdr_lca", QColor(0, 0, 128)},
                                                      {"col_cl04", QColor(255, 128, 0)},
                                                      {"col_cl12", QColor(69, 183, 237)}};
    for (const auto& [name, colour] : painted) {
        SCOPED_TRACE(name);
        QWidget* w = rig.Controls().Widget(name);
        for (QWidget* p = w; p != nullptr; p = p->parentWidget())
            if (PageControlOf(p) != nullptr) ShowPage(p);
        QApplication::processEvents();
        const QImage image = Rendered(w);
        ASSERT_FALSE(image.isNull());
        ASSERT_GT(image.width(), 8);
        ASSERT_GT(image.height(), 8);
        // Away from the frame line and from the texts at the left and right.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), colour);
    }
}

// A page a user can reach: its tab and the tabs of the pages around it are shown.
bool Reachable(const QWidget* page)
{
    for (const QWidget* w = page; w != nullptr; w = w->parentWidget())
        if (PageControlOf(w) != nullptr && !IsShown(w)) return false;
    return true;
}

TEST(Rendering, TheWindowFitsTheRecommendedScreenWithEveryPage)
{
    for (const std::int32_t edition : {100, 0}) {
        SCOPED_TRACE(edition);
        TWindowRig rig(edition);
        const QSize least = rig.Form->minimumSizeHint();
        EXPECT_LE(least.width(), 1024);
        EXPECT_LE(least.height(), 740);
        rig.Form->resize(1024, 740);
        rig.Form->show();
        int pages = 0;
        for (const std::string& name : rig.Controls().Names()) {
            const TControlEntry& entry = rig.Controls().Entry(name);
            if (entry.Kind != TControlKind::Page || !Reachable(entry.Widget)) continue;
            ShowPage(entry.Widget);
            ++pages;
        }
        QApplication::processEvents();
        const QImage image = Rendered(rig.Form.get());
        EXPECT_EQ(image.size(), QSize(1024, 740) * image.devicePixelRatio());
        // Developer mode adds the syntax view, the simulation page with its five sheets, the
        // missing values, the nPLM tab and the details with their six pages.
        EXPECT_EQ(pages, edition == 0 ? 38 : 22);
    }
}

TEST(Rendering, SampleSizeListDropsDownFifteenRows)
{
    TWindowRig rig(0);
    EXPECT_EQ(rig.Controls().As<QComboBox>("SimObs")->maxVisibleItems(), 15);
}

}  // namespace
}  // namespace kv::test
