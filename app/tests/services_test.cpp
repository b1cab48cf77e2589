// The filter strings of the file commands as the name filters of a Qt file dialog.
#include "app_test_support.h"

namespace kv::test {
namespace {

TEST(FileDialogFilters, PairsBecomeNameFilters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Text (*.txt)|*.txt|All files (*.*)|*.*", "Text (*.txt);;All files (*.*)"},
        {"SPSS|*.sav", "SPSS (*.sav)"},
        {"Data files|*.dat;*.txt", "Data files (*.dat *.txt)"},
        {"Job (*.job)|*.job", "Job (*.job)"},
        {"Listing|*.lst|Dangling", "Listing (*.lst)"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(Ss(QtNameFilters(filter)), expected) << filter;
}

}  // namespace
}  // namespace kv::test
