// Plot-list lines: the one formatter, the reading of a line, and what a code routes to.
#include "plot_list.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

// The code is one digit for the family, two for the subtype and one for the variant: 3, 12, 0
// gives 3120 and 2, 7, 0 gives 2070. Family and variant therefore end at 9 and the subtype at 99.
// A part that does not fit its digits gives no line at all, not a longer code.
TEST(PlotListEntry, FourDigitsInBracketsThenTheTitle)
{
    const struct {
        int Family, Subtype, Variant;
        const char* Title;
        std::optional<std::string> Line;
    } cases[] = {
        {0, 0, 0, "Difficulty Estimates (Sigma)", "[0000] Difficulty Estimates (Sigma)"},
        {2, 7, 0, "Split by Median", "[2070] Split by Median"},
        {3, 12, 0, "Split by x: Bootstrap distribution (100 samples)", "[3120] Split by x: Bootstrap distribution (100 samples)"},
        {5, 3, 1, "LCA: Profile plot (4 classes)", "[5031] LCA: Profile plot (4 classes)"},
        {2, 99, 0, "Split by y", "[2990] Split by y"},
        {2, 100, 0, "Split by y", std::nullopt},
        {2, -1, 0, "x", std::nullopt},
        {10, 0, 0, "x", std::nullopt},
        {4, 0, 10, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // Both sides are optionals, so a refused entry equals only an expected std::nullopt; an
        // empty line would not pass for it.
        EXPECT_EQ(PlotListEntry(c.Family, c.Subtype, c.Variant, c.Title), c.Line);
    }
}

// The round trip over the limits of each part and some values between. It guards the two functions
// against drifting apart when one of them is changed.
TEST(PlotListEntry, ReadsBackWhatTheFormatterWrites)
{
    for (int f = 0; f <= 9; ++f)
        for (int ss : {0, 1, 9, 10, 42, 99})
            for (int v : {0, 1, 2, 9}) {
                // The optional is dereferenced unchecked. That holds only while the loops stay
                // within 0..9, 0..99 and 0..9; a subtype of 100 would give an empty optional here.
                const TPlotCode code = ParsePlotListEntry(*PlotListEntry(f, ss, v, "Title"));
                ASSERT_EQ(code.Kind, TPlotLineKind::Plot);
                EXPECT_EQ(code.Family, f);
                EXPECT_EQ(code.Subtype, ss);
                EXPECT_EQ(code.Variant, v);
                // For family 2, subtype 42 and variant 1 this is 2000 + 420 + 1 = 2421, the four
                // digits read as one number.
                EXPECT_EQ(code.Code, f * 1000 + ss * 10 + v);
                // The space the formatter puts after the bracket comes back as part of the title,
                // because the reader cuts by position and does not trim.
                EXPECT_EQ(code.Title, " Title");
            }
}

// Lines with a blank or nothing where the family digit belongs are headings, not errors, and carry
// no message. Otherwise the parts are judged from left to right, and the first that does not read
// names itself with its own characters. A line cut short shows what was left of the part: "[20"
// has only the 0 of its subtype, "[401" has nothing for its last digit. The closing bracket is
// judged after the digits, and then the message quotes everything that followed the opening one.
TEST(PlotListEntry, LinesThatDoNotReadGiveTheirPartsMessage)
{
    const struct {
        const char* Line;
        TPlotLineKind Kind;
        const char* Message;
    } cases[] = {
        {"[ 000] no plot", TPlotLineKind::NoPlot, ""},
        {"  Split tests:", TPlotLineKind::NoPlot, ""},
        {"", TPlotLineKind::NoPlot, ""},
        {"[", TPlotLineKind::NoPlot, ""},
        {"[x000] t", TPlotLineKind::Unreadable, "Error reading type of plot (x)."},
        {"[-100] t", TPlotLineKind::Unreadable, "Error reading type of plot (-)."},
        {"[2xx0] Split by g", TPlotLineKind::Unreadable, "Error reading subtype of plot (xx)."},
        {"[2 10] Split by g", TPlotLineKind::Unreadable, "Error reading subtype of plot ( 1)."},
        {"[20", TPlotLineKind::Unreadable, "Error reading subtype of plot (0)."},
        {"[401x] t", TPlotLineKind::Unreadable, "Error reading sample size index (x)."},
        {"[401", TPlotLineKind::Unreadable, "Error reading sample size index ()."},
        // A test number of 100 or more: five digits must not read as test 10.
        {"[21000] Split by g", TPlotLineKind::Unreadable, "Error reading type of plot (21000)."},
        {"[0000 title", TPlotLineKind::Unreadable, "Error reading type of plot (0000 title)."},
        {"[0000", TPlotLineKind::Unreadable, "Error reading type of plot (0000)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TPlotCode code = ParsePlotListEntry(c.Line);
        EXPECT_EQ(code.Kind, c.Kind);
        // Compared for headings too, where it must be empty.
        EXPECT_EQ(code.Message, c.Message);
    }
}

TEST(PlotListEntry, TheTitleIsTheLineFromItsSeventhCharacter)
{
    EXPECT_EQ(ParsePlotListEntry("[1000] Ability Estimates (Ksi)").Title, " Ability Estimates (Ksi)");
    // The line ends with its bracket, the sixth character, so the title is empty and the line
    // still reads.
    EXPECT_EQ(ParsePlotListEntry("[9000]").Title, "");
    EXPECT_EQ(ParsePlotListEntry("[9000]x").Title, "x");
}

// The family mostly fixes the page, while subtype and variant pick the routine. In family 2
// subtype 0 is the simulated scatter plot and the other listed subtypes are split plots; in family
// 5 variant 1 is the profile and variant 2 the histogram, which borrows page opt3.
TEST(PlotRoute, EachCodeShowsItsPageAndControlsAndPicksItsRoutine)
{
    using R = TPlotRoutine;
    // An empty optional differs from false: the route then gives no order for that control. 4010
    // orders both location controls hidden, while 4011 picks the same routine and leaves them
    // undecided.
    const std::optional<bool> keep;
    const struct {
        const char* Line;
        const char* Page;
        R Routine;
        bool Warm, Bootstrap;
        std::optional<bool> Icc, IccColour;
        bool Grid, P05;
    } cases[] = {
        {"[0000] t", "opt0", R::ItemEstimates, false, false, keep, keep, true, false},
        {"[1000] t", "opt0", R::PersonEstimates, true, false, keep, keep, true, false},
        {"[2000] t", "opt2", R::SimCmlScatter, false, false, keep, keep, false, false},
        {"[2010] t", "opt2", R::SplitScatter, false, false, keep, keep, false, false},
        {"[2990] t", "opt2", R::SplitScatter, false, false, keep, keep, false, false},
        {"[3020] t", "opt3", R::BootstrapHistogram, false, true, keep, keep, false, false},
        {"[4010] t", "opt4", R::EmpiricalIcc, false, false, false, false, false, true},
        {"[4020] t", "opt4", R::EstimatedIcc, false, false, true, true, false, true},
        {"[4030] t", "opt4", R::SimulatedIcc, false, false, true, false, false, true},
        {"[4040] t", "opt4", R::None, false, false, keep, keep, false, false},
        {"[4011] t", "opt4", R::EmpiricalIcc, false, false, keep, keep, false, true},
        {"[5001] t", "opt5", R::LcaProfile, false, false, keep, keep, false, true},
        {"[5032] t", "opt3", R::LcaAllocationHistogram, false, false, keep, keep, true, false},
        {"[5033] t", nullptr, R::None, false, false, keep, keep, false, false},
        {"[6000] t", "opt3", R::PersonFitHistogram, false, false, keep, keep, true, false},
        {"[7000] t", "opt7", R::None, false, false, keep, keep, false, false},
        {"[8000] t", "opt8", R::Information, false, false, keep, keep, false, false},
        {"[9000] t", nullptr, R::Empty, false, false, keep, keep, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TPlotRoute route = PlotRoute(ParsePlotListEntry(c.Line), 0);
        // A std::string must not be built from a null pointer, so "-" takes the place of a missing
        // page. Comparing strings also compares the text and not the addresses of the literals.
        EXPECT_EQ(route.OptionPage == nullptr ? std::string("-") : std::string(route.OptionPage),
                  c.Page == nullptr ? std::string("-") : std::string(c.Page));
        EXPECT_EQ(route.Routine, c.Routine);
        EXPECT_EQ(route.WarmShown, c.Warm);
        EXPECT_EQ(route.BootstrapPanelShown, c.Bootstrap);
        EXPECT_EQ(route.IccLocationShown, c.Icc);
        EXPECT_EQ(route.IccLocationColourShown, c.IccColour);
        EXPECT_EQ(route.GridBoxShown, c.Grid);
        EXPECT_EQ(route.ReferenceLineShown, c.P05);
    }
}

TEST(PlotRoute, TheSimulationCurveIsOfferedForSimulatedDataOnly)
{
    const TPlotCode code = ParsePlotListEntry("[0000] t");
    // Only the first element names std::pair; it settles the type for the bare braces after it.
    // The source is streamed so that a failure tells which value broke.
    for (const auto& [source, shown] : {std::pair{0, false}, {1, false}, {2, false}, {30, false}, {31, true}, {32, true}, {34, true}})
        EXPECT_EQ(PlotRoute(code, source).SimShown, shown) << source;
}

}  // namespace
}  // namespace kv::test
