// The files PSPP writes for the tests of names, in the one run of PSPP that writes the corner
// files (spss_damage_test.cpp), and the records of names changed in them as damaged files and
// other writers have them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spss_test_support.h"

namespace kv::spsstest {

// A string variable whose records of value labels and missing values (21 and 22) name it in
// another letter case or composition than its own, and whether PSPP takes that for its name.
struct TNamedOtherwise {
    std::string Name;
    std::string InRecords;
    bool Same = true;
};

// The variables of the file of letter cases: PSPP tells names apart by their characters, folded
// in case and decomposed (Unicode's compatibility caseless match), but keeps the dotted İ apart
// from i.
inline const std::vector<TNamedOtherwise>& NamedOtherwise()
{
    static const std::vector<TNamedOtherwise> names = {
        {"Имя", "ИМЯ"},          {"σοφία", "ΣΟΦΊΑ"},     {"łódź", "ŁÓDŹ"},        {"straße", "STRASSE"},
        {"café", "CAFE\u0301"},  {"ﬁle", "FILE"},        {"Kelvin", "\u212AELVIN"}, {"ｗide", "WIDE"},
        {"İstanbul", "istanbul", false},
    };
    return names;
}

// Files PSPP writes for the tests of names, and the syntax that writes them.
struct TNameCornerFiles {
    std::string Syntax;
    // UTF-8: id and the strings (A10) of NamedOtherwise, each with a value label on 'Anna' and the
    // missing value 'none'.
    std::string Cases;
    // ISO-8859-1: a1 verylongname1 verylongname2 (F1.0), whose short names are A1, VERYLONG and
    // VERYLO_A.
    std::string Latin1;
    // Big5: id (F1.0), 年年年年年年 (A300), whose short name is A6 7E four times, and x (F1.0).
    std::string Big5Long;
    std::string Big5Text;  // the value of 年年年年年年 in the first case, 300 bytes
};

inline TNameCornerFiles NameCornerFiles(const TempDir& dir)
{
    TNameCornerFiles f;
    f.Cases = dir.File("letter_cases.sav");
    std::string names, values, labels, missing;
    for (const TNamedOtherwise& n : NamedOtherwise()) {
        names += " " + n.Name;
        values += " Anna";
    }
    f.Syntax += "SET LOCALE='UTF-8'.\nDATA LIST LIST /id (F1.0)" + names + " (A10).\nBEGIN DATA\n1" + values +
                "\n2" + values + "\nEND DATA.\nVALUE LABELS" + names + " 'Anna' 'Anna K.'.\nMISSING VALUES" + names +
                " ('none').\nSAVE OUTFILE='" + f.Cases + "'.\n";
    f.Latin1 = dir.File("latin1_names.sav");
    f.Syntax += "SET LOCALE='ISO-8859-1'.\nDATA LIST LIST /a1 verylongname1 verylongname2 (F1.0).\nBEGIN DATA\n1 2 3\n"
                "4 5 6\nEND DATA.\nSAVE OUTFILE='" + f.Latin1 + "'.\n";
    f.Big5Long = dir.File("big5_long.sav");
    for (int k = 0; k < 11; ++k) f.Big5Text += "abcdefghijklmnopqrstuvwxyz";
    f.Big5Text += "-the-tail-text";
    f.Syntax += "SET LOCALE='BIG5'.\nDATA LIST LIST /id (F1.0) 年年年年年年 (A300) x (F1.0).\nBEGIN DATA\n1 '" + f.Big5Text +
                "' 2\n3 short 4\nEND DATA.\nSAVE OUTFILE='" + f.Big5Long + "' /COMPRESSED.\n";
    return f;
}

// The text of the first extension record of the subtype (units of one byte).
inline std::string RecordText(const std::string& bytes, std::int32_t subtype)
{
    const std::size_t at = ExtensionRecordAt(bytes, subtype, 1);
    EXPECT_NE(at, std::string::npos) << subtype;
    if (at == std::string::npos) return {};
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + at + 12, sizeof count);
    return bytes.substr(at + 16, static_cast<std::size_t>(count));
}

// The bytes with the text of the first extension record of the subtype (units of one byte)
// given, its count with it; only for files whose cases are not zlib-compressed.
inline std::string WithRecordText(std::string bytes, std::int32_t subtype, const std::string& text)
{
    const std::size_t at = ExtensionRecordAt(bytes, subtype, 1);
    EXPECT_NE(at, std::string::npos) << subtype;
    if (at == std::string::npos) return bytes;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + at + 12, sizeof count);
    bytes.replace(at + 16, static_cast<std::size_t>(count), text);
    PutInt32(bytes, at + 12, static_cast<std::int32_t>(text.size()));
    return bytes;
}

// The records of long strings' value labels and missing values (21, 22) with every variable of
// NamedOtherwise named as InRecords says.
inline std::string WithLongStringRecordsNamedOtherwise(std::string bytes)
{
    const auto counted = [](const std::string& name) {
        const auto n = static_cast<std::int32_t>(name.size());
        return std::string(reinterpret_cast<const char*>(&n), sizeof n) + name;
    };
    for (const std::int32_t subtype : {21, 22}) {
        std::string text = RecordText(bytes, subtype);
        for (const TNamedOtherwise& n : NamedOtherwise()) {
            const std::size_t at = text.find(counted(n.Name));
            EXPECT_NE(at, std::string::npos) << n.Name;
            if (at != std::string::npos) text.replace(at, 4 + n.Name.size(), counted(n.InRecords));
        }
        bytes = WithRecordText(bytes, subtype, text);
    }
    return bytes;
}

}  // namespace kv::spsstest
