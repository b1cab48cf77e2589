// Names told apart as PSPP tells them apart: folded in case and decomposed, every character of
// Unicode (the compatibility caseless match), a byte that is no character of UTF-8 kept as it is.
#include <gtest/gtest.h>

#include <string>

#include "spss_text.h"

namespace kv {
namespace {

TEST(SpssNameFolding, NamesAreOneWherePsppTakesThemForOne)
{
    struct TPair {
        const char* A;
        const char* B;
        bool Same;
    };
    const TPair pairs[] = {
        {"answer", "ANSWER", true},
        {"Имя", "ИМЯ", true},
        {"σοφία", "ΣΟΦΊΑ", true},
        {"łódź", "ŁÓDŹ", true},
        {"Größe", "GRÖSSE", true},       // ß folds to ss
        {"café", "CAFE\u0301", true},     // é composed and decomposed
        {"ﬁle", "FILE", true},            // a ligature and its letters
        {"Kelvin", "\u212Aelvin", true},  // the Kelvin sign
        {"ｗide", "WIDE", true},           // a full-width letter
        {"한글", "\u1112\u1161\u11AB\u1100\u1173\u11AF", true},  // syllables and their jamo
        {"\u1E9B\u0323", "\u1E69", true},  // ẛ̣ and ṩ: the marks in the order of their classes
        {"a\u0345\u0301", "a\u0301\u03B9", true},  // ypogegrammeni folds after the acute moves before it
        {"a\u0345\u0301", "a\u03B9\u0301", false},
        {"İstanbul", "istanbul", false},  // the dotted capital I keeps its dot
        {"answer", "answers", false},
        {"abc\xFF", "ABC\xFF", true},  // bytes that are no UTF-8 stay as they are
        {"abc\xFF", "abc\xFE", false},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(std::string(p.A) + " / " + p.B);
        EXPECT_EQ(sav::FoldName(p.A) == sav::FoldName(p.B), p.Same);
    }
}

TEST(SpssNameFolding, ReservedWordsInAnyCaseAreNoNames)
{
    for (const char* word : {"ALL", "and", "By", "wItH", "to"}) {
        EXPECT_TRUE(sav::IsReservedWord(word)) << word;
        EXPECT_FALSE(sav::IsValidName(word)) << word;
    }
    for (const char* name : {"ALLE", "tot", "width"}) {
        EXPECT_FALSE(sav::IsReservedWord(name)) << name;
        EXPECT_TRUE(sav::IsValidName(name)) << name;
    }
}

}  // namespace
}  // namespace kv
