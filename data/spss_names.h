// The names of a system file's variables, for the parse (spss_parse.cpp): as PSPP reads them from
// the variable records and the record of long names, and what ReadStat is handed in their place,
// where it would refuse a name or take it for another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spss_text.h"

namespace kv::sav {

// Bytes of the file that the parse reads as other bytes.
struct TPatch {
    std::uint64_t Offset = 0;
    std::string Bytes;
};

// A variable record: its name as PSPP reads it and very long strings are matched with it (up to
// a zero byte, without trailing blanks), the width (0 numeric, 1 to 255 a string, -1 the
// continuation of a string), and where its 8 bytes of name stand in the file, as they stand.
struct TVarRecord {
    std::string Name;
    std::int32_t Width = 0;
    std::int32_t WriteFormat = 0;  // as the record packs it (a number's A formats made F8.2)
    std::uint64_t NameAt = 0;
    std::string NameField;
};

// The text of an extension record, where it stands in the file and the size of its units.
struct TRecordText {
    std::uint64_t At = 0;
    std::string Text;
    std::int32_t Unit = 1;
};

// What the names need of the reading of the file's texts.
class INameTexts {
public:
    virtual ~INameTexts() = default;
    // The name in UTF-8; empty where a byte of it is no character of the file's set.
    virtual std::string Name(std::string_view raw) = 0;
    // The text with every byte that does not stand for the ASCII character of its value on its
    // own made 0x80, so that the signs that part a record's entries are found.
    virtual std::string Skeleton(std::string_view raw) = 0;
};

// The text with its ASCII letters in upper case: names as ReadStat tells them apart.
std::string UpperAscii(std::string s);

// A name as PSPP tells names apart: by its characters, the case of letters aside (FoldName).
// ReadStat tells them apart by their bytes, the case of ASCII letters aside, and so takes two
// characters of Big5 for one where their second bytes are letters (A5 46 and A5 66). A name that
// is no name of the set is told apart by its bytes.
template <class TTexts>
std::string NameKey(TTexts& texts, const std::string& raw)
{
    const std::string name = texts.Name(raw);
    return name.empty() ? std::string(1, '\0') + raw : FoldName(name);
}

// The names handed over: the patches that hand ReadStat its stand-ins and pass the long-name
// records by, and the name of each variable as ReadStat numbers them.
struct TNamesHandedOver {
    std::vector<TPatch> Patches;
    std::vector<std::string> Names;
    // The names of some length that needed a stand-in were more than the stand-ins of that length.
    std::optional<std::size_t> StandInsRanOut;
};

// The names of the variables whose first records are heads (indices into the records that are
// no continuation), read from the variable records and the long-name records as PSPP reads them;
// the long-name records are handed to ReadStat as records of the subtype passedOver (its 4 bytes
// as the file holds them), which it passes by.
TNamesHandedOver HandOverNames(INameTexts& texts, const std::vector<TVarRecord>& records,
                               const std::vector<TRecordText>& longNames, const std::vector<TRecordText>& longStrings,
                               const std::vector<std::size_t>& heads, const std::string& passedOver);

}  // namespace kv::sav
