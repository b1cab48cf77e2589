// The text of a numeric value read, made when first asked for: the same text as made at the read.
#include <gtest/gtest.h>

#include "rm_format.h"
#include "spss_test_support.h"

namespace kv {
namespace {

TEST(ValueText, ANumbersTextKeepsTheSeparatorOfItsRead)
{
    spsstest::TempDir dir;
    const std::string path = dir.File("t.sav");
    {
        TSPSSDataFile w;
        spsstest::OpenToWrite(w, path);
        w.CreateVariable("x", "", false, 8);
        w.CommitHeader();
        for (const double v : {1.5, -2.25}) {
            w.Variables[0].ValueNumeric = v;
            w.Post();
        }
        w.Close();
    }
    const char saved = DecimalSeparator;
    TSPSSDataFile f;
    spsstest::OpenToRead(f, path);
    DecimalSeparator = ',';
    f.GotoCase(0);
    DecimalSeparator = '.';
    const TSPSSVariable copy = f.Variables[0];  // a copy carries the number still to be written out
    EXPECT_EQ(f.Variables[0].ValueString, "1,5");
    EXPECT_EQ(f.Variables[0].ValueString.Text(), "1,5");  // asked again: the same
    EXPECT_EQ(copy.ValueString, "1,5");
    f.Next();
    EXPECT_EQ(f.Variables[0].ValueString, "-2.25");
    f.Variables[0].ValueString = "set";  // a text set replaces the number's
    EXPECT_EQ(f.Variables[0].ValueString, "set");
    f.Next();  // past the end: the last case again
    f.Variables[0].ValueString.clear();
    EXPECT_TRUE(f.Variables[0].ValueString.empty());
    DecimalSeparator = saved;
    f.Close();
}

}  // namespace
}  // namespace kv
