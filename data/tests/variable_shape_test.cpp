// The first way in which the variables of a file read again differ from those its data set was
// loaded with.
#include <gtest/gtest.h>

#include "variable_shape.h"

namespace kv {
namespace {

// The swapped case also pins the order of the checks: at place 2 the type differs too (0 against
// 12), yet the text expected speaks of the name alone.
TEST(VariableChange, NamesTheFirstDifferenceInNumberOrderNameOrType)
{
    using Shapes = std::vector<TVariableShape>;
    // The number beside a name is its type: 0 for numeric, otherwise the width of a string in
    // characters.
    const Shapes loaded{{"id", 0}, {"name", 12}, {"i1", 0}};
    const struct {
        const char* What;
        Shapes Now;
        std::string Change;
    } cases[] = {
        {"the same", loaded, ""},
        {"one more", {{"id", 0}, {"name", 12}, {"i1", 0}, {"i2", 0}}, "it holds 4 variables now instead of 3"},
        {"one less", {{"id", 0}, {"name", 12}}, "it holds 2 variables now instead of 3"},
        {"two swapped", {{"id", 0}, {"i1", 0}, {"name", 12}}, "variable 2 is named i1 now instead of name"},
        {"a name in other letter case", {{"ID", 0}, {"name", 12}, {"i1", 0}}, "variable 1 is named ID now instead of id"},
        {"numeric turned string", {{"id", 0}, {"name", 12}, {"i1", 8}},
         "variable 3 (i1) is a string variable of 8 characters now instead of numeric"},
        {"string turned numeric", {{"id", 0}, {"name", 0}, {"i1", 0}},
         "variable 2 (name) is numeric now instead of a string variable of 12 characters"},
        {"a string widened", {{"id", 0}, {"name", 40}, {"i1", 0}},
         "variable 2 (name) holds strings of 40 characters now instead of 12"},
    };
    // The loaded list goes first, since the texts name its side after "instead of"; What tells
    // which case failed.
    for (const auto& c : cases) EXPECT_EQ(VariableChange(loaded, c.Now), c.Change) << c.What;
}

TEST(VariableShapes, AreTheDictionarysNamesAndTypesInFileOrder)
{
    TSPSSVariableList variables;
    TSPSSVariable v;
    v.Name = "b";
    v.VarType = 0;
    v.VarLabel = "not compared";
    variables.Add(v);
    // The same v is refilled, so the expectation below needs the entry already added to stay b
    // with type 0.
    v.Name = "a";
    v.VarType = 3;
    v.IsString = true;
    variables.Add(v);
    // b before a shows that the order of adding is kept, not sorted by name.
    EXPECT_EQ(VariableShapes(variables), (std::vector<TVariableShape>{{"b", 0}, {"a", 3}}));
}

}  // namespace
}  // namespace kv
