// The state of the main window right after its creation, in both editions.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "app_test_support.h"
#include "appglobals.h"
#include "textpane_qt.h"

namespace kv::test {
namespace {

TEST(Startup, CaptionKeepsItsTrailingBlankInTheStandardBuild)
{
    TWindowRig rig(100);
    EXPECT_EQ(Ss(rig.Form->windowTitle()), "Kastelvorn 1.0 ");
    EXPECT_EQ(EditionNumber, 100);
    EXPECT_EQ(AnalysisData.EditionNumber, 100);
}

TEST(Startup, DeveloperCaptionNamesTheBuildAndEndsWithItsDate)
{
    TWindowRig rig(0);
    const std::string title = Ss(rig.Form->windowTitle());
    EXPECT_EQ(title.rfind("Kastelvorn - bugs unlimited", 0), 0u) << title;
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title.back(), ']');
    EXPECT_NE(title.find('['), std::string::npos);
    EXPECT_EQ(EditionNumber, 0);
}

}  // namespace
}  // namespace kv::test
