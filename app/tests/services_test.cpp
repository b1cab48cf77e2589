// The filter strings of the file commands as the name filters of a Qt file dialog; the message
// of a handler that failed.
#include <new>

#include "app_test_support.h"
#include "handlers.h"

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

// A handler that runs out of memory ends with a sentence in its box, never the exception's name.
TEST(GuardedHandlers, TheBoxSaysWhatWentWrongInWords)
{
    TScriptedPrompts prompts;
    TServices services;
    services.Prompts = &prompts;
    Guarded(services, [] { throw std::bad_alloc(); });
    Guarded(services, [] { throw std::runtime_error("Error opening x.dat"); });
    Guarded(services, [] {});
    EXPECT_EQ(prompts.Messages, (std::vector<std::string>{OutOfMemoryMessage, "Error opening x.dat"}));
}

}  // namespace
}  // namespace kv::test
