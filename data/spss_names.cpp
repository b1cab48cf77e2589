// The names of a system file's variables as PSPP reads them, and the stand-ins ReadStat is handed
// for the names it cannot take.
//
// ReadStat reads the keys of the very-long-string record, the short names of the variables, by a
// grammar of ASCII: after a first byte of A-Z, @ or 0x80-0xFE it takes only letters, digits,
// @ # $ _ . and 0x80-0xFE, and a key with another byte makes it refuse the whole dictionary. PSPP
// writes a short name as the first bytes of the long name in the file's character set, and in
// Big5 and Shift_JIS the second byte of a character may be any of [ \ ] ^ ` { | } ~ (年 is A6 7E,
// 本 96 7B). ReadStat also tells names apart by their bytes, the case of ASCII letters aside, so
// that two characters of Big5 whose second bytes are letters (A5 46 and A5 66) are one name to it.
// For the names it would refuse or take for one another ReadStat is handed stand-ins of the same
// lengths, wherever they stand. ReadStat also takes a variable record's name up to its zero byte
// with the blanks before it, where PSPP does not: such a name is handed to ReadStat as PSPP reads
// it.
//
// The record of long names ReadStat reads by a grammar of its own too, which refuses what PSPP
// reads with a warning (an entry without a name, a name with a zero byte). It is passed by: the
// names are read here, as PSPP reads them, and given to the variables whatever ReadStat calls them.
#include "spss_names.h"

#include <algorithm>
#include <map>
#include <set>

#include "spss_content.h"

namespace kv::sav {

namespace {

bool IsHighByte(unsigned char b) { return b >= 0x80 && b <= 0xFE; }

bool ReadStatTakesShortName(std::string_view name)
{
    if (name.empty() || name.size() > 8) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        const bool upper = (b >= 'A' && b <= 'Z') || b == '@';
        const bool other =
            (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '#' || b == '$' || b == '_' || b == '.';
        if (!(IsHighByte(b) || upper || (i > 0 && other))) return false;
    }
    return true;
}

// A variable record's name as ReadStat takes it: the 8 bytes without trailing blanks, up to a zero
// byte.
std::string ReadStatName(const std::string& field)
{
    std::string_view name(field);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name.substr(0, name.find('\0')));
}

// Stand-ins of names, dealt from one stock so that no two are alike: each of the length asked
// for, of bytes ReadStat takes (ASCII first), none like a name ReadStat is handed otherwise, and
// one for each key: the same key always gets the same stand-in, two keys never do.
class TStandIns {
public:
    explicit TStandIns(std::set<std::string> taken) : taken_(std::move(taken)) {}
    // The stand-in of the length for the key; empty where every stand-in of the length is taken.
    std::string For(std::size_t length, const std::string& key)
    {
        const auto given = given_.find(key);
        if (given != given_.end()) return given->second;
        std::uint64_t& next = next_[length];
        for (; next < Candidates(length); ++next) {
            std::string candidate = Candidate(next, length);
            if (!taken_.insert(UpperAscii(candidate)).second) continue;
            ++next;
            return given_[key] = std::move(candidate);
        }
        ranOut_ = length;
        return {};
    }
    // The length of names that needed a stand-in where none was left, if any.
    std::optional<std::size_t> RanOut() const { return ranOut_; }

private:
    // ReadStat takes 0x80-0xFE anywhere in a name, which gives room for many names of one character.
    static std::string WithHighBytes(std::string_view ascii)
    {
        std::string bytes(ascii);
        for (int b = 0x80; b <= 0xFE; ++b) bytes += static_cast<char>(b);
        return bytes;
    }
    std::uint64_t Candidates(std::size_t length) const
    {
        std::uint64_t n = length == 0 ? 0 : first_.size();
        for (std::size_t k = 1; k < length && n < (std::uint64_t{1} << 40); ++k) n *= later_.size();
        return n;
    }
    std::string Candidate(std::uint64_t k, std::size_t length) const
    {
        std::string s(1, first_[k % first_.size()]);
        k /= first_.size();
        for (std::size_t i = 1; i < length; ++i, k /= later_.size()) s += later_[k % later_.size()];
        return s;
    }
    // The bytes a stand-in may begin with, and those that may follow.
    const std::string first_ = WithHighBytes("@ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::string later_ = WithHighBytes("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::set<std::string> taken_;  // the case of ASCII letters aside, as ReadStat compares
    std::map<std::string, std::string> given_;
    std::map<std::size_t, std::uint64_t> next_;
    std::optional<std::size_t> ranOut_;
};

// The short names of the variables as ReadStat is handed them: the name itself, or a stand-in where
// ReadStat would refuse it or take it for the name of another variable.
class TShortNames {
public:
    TShortNames(INameTexts& texts, const std::vector<TVarRecord>& records, TStandIns& standIns)
        : texts_(texts), standIns_(standIns)
    {
        std::map<std::string, std::set<std::string>> keysByBytes;
        for (const TVarRecord& r : records) {
            if (r.Width < 0) continue;
            const std::string key = NameKey(texts_, r.Name);
            names_.insert(key);
            keysByBytes[UpperAscii(r.Name)].insert(key);
            if (!ReadStatTakesShortName(r.Name)) standingIn_.insert(key);
        }
        for (const auto& [bytes, keys] : keysByBytes) {
            if (keys.size() > 1) standingIn_.insert(keys.begin(), keys.end());
            alikeBytes_.insert(bytes);
        }
    }
    // What ReadStat is handed for a short name, in a variable record or as the key of a record that
    // names variables. A key that names no variable is handed as none ReadStat would take for one.
    // Where no stand-in is left, the name itself.
    std::string Handed(const std::string& raw)
    {
        if (raw.empty()) return raw;
        const std::string key = NameKey(texts_, raw);
        const bool standIn = names_.count(key) != 0
                                 ? standingIn_.count(key) != 0
                                 : !ReadStatTakesShortName(raw) || alikeBytes_.count(UpperAscii(raw)) != 0;
        if (!standIn) return raw;
        const std::string keyOfStandIn = "short name " + std::to_string(raw.size()) + "\n" + key;
        const std::string standInFor = standIns_.For(raw.size(), keyOfStandIn);
        return standInFor.empty() ? raw : standInFor;
    }
    // Whether the name is a variable's short name, as PSPP tells names apart.
    bool Names(const std::string& raw) const { return names_.count(NameKey(texts_, raw)) != 0; }

private:
    INameTexts& texts_;
    TStandIns& standIns_;
    std::set<std::string> names_;        // of the variables
    std::set<std::string> standingIn_;   // the variables' names that get stand-ins
    std::set<std::string> alikeBytes_;   // the variables' names as ReadStat compares them
};

// The key of an entry of a very-long-string record (NAME=WIDTH, apart by tabs and zero bytes):
// where it stands, its bytes up to the "=" (all of the entry's where it has none) and the
// entry's.
struct TLongStringKey {
    std::size_t At = 0;
    std::size_t Bytes = 0;
    std::size_t EntryBytes = 0;
};

std::vector<TLongStringKey> LongStringKeys(INameTexts& texts, const std::string& record)
{
    const std::string skeleton = texts.Skeleton(record);
    std::vector<TLongStringKey> keys;
    for (std::size_t i = 0; i < record.size();) {
        const std::size_t end = std::min(skeleton.find_first_of(std::string_view("\t\0", 2), i), skeleton.size());
        const std::size_t eq = std::min(skeleton.find('=', i), end);
        keys.push_back(TLongStringKey{i, eq - i, end - i});
        i = end + 1;
    }
    return keys;
}

// An entry of the long-name record: KEY=VALUE; where the key and the value stand in the record's
// text and how many bytes each takes.
struct TLongNameEntry {
    std::size_t KeyAt = 0;
    std::size_t KeyBytes = 0;
    std::size_t ValueAt = 0;
    std::size_t ValueBytes = 0;
};

// The entries of the text, parted where its skeleton (INameTexts::Skeleton) has its signs, as
// PSPP parts them: a key runs to the next "=" (a zero byte in it ends the name it looks up), a
// value to the next tab or zero byte, and the tabs and zero bytes that follow are passed by. "="
// signs before a key and tabs and zero bytes before a value are passed by too, so that a value
// left empty (ID=) takes the next entry whole for its value (an invalid name).
std::vector<TLongNameEntry> PsppLongNameEntries(std::string_view skeleton)
{
    const auto isEnd = [](char c) { return c == '\t' || c == '\0'; };
    const std::size_t n = skeleton.size();
    std::vector<TLongNameEntry> entries;
    std::size_t i = 0;
    for (;;) {
        TLongNameEntry e;
        while (i < n && skeleton[i] == '=') ++i;
        e.KeyAt = i;
        while (i < n && skeleton[i] != '=') ++i;
        e.KeyBytes = i - e.KeyAt;
        if (e.KeyBytes == 0) break;
        if (i < n) ++i;
        while (i < n && isEnd(skeleton[i])) ++i;
        e.ValueAt = i;
        while (i < n && !isEnd(skeleton[i])) ++i;
        e.ValueBytes = i - e.ValueAt;
        if (e.ValueBytes == 0) break;
        while (i < n && isEnd(skeleton[i])) ++i;
        entries.push_back(e);
    }
    return entries;
}

// The key of an entry as PSPP looks it up: up to its first zero byte.
std::string LookedUp(std::string_view text, const TLongNameEntry& e)
{
    const std::string_view key = text.substr(e.KeyAt, e.KeyBytes);
    return std::string(key.substr(0, key.find('\0')));
}

// Whether PSPP takes the text for a variable's name: of up to 64 bytes in the file, no reserved
// word, beginning with a letter, @, # or $ and holding only letters, digits and . _ $ # @ of
// ASCII. Every character outside ASCII is taken for a letter.
bool PsppTakesName(const std::string& name, std::size_t bytesInFile)
{
    const auto isIn = [](char c, std::string_view signs) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || signs.find(c) != std::string_view::npos;
    };
    return !name.empty() && bytesInFile <= 64 && !IsReservedWord(name) && isIn(name[0], "@#$") &&
           std::all_of(name.begin() + 1, name.end(), [&](char c) { return isIn(c, "@#$._0123456789"); });
}

// A long name as the record gives it: the key that names the variable (as PSPP tells names
// apart) and the name (empty where it is no name of the set), with its bytes in the file.
struct TLongName {
    std::string Key;
    std::string Name;
    std::size_t Bytes = 0;
};

// The long names of a long-name record. PSPP reads the record as one text: in a set that names
// its characters by escapes, such as ISO-2022-CN, the escape that sets the Chinese characters
// comes once at its start, and a name cannot be read alone. The record is read whole and then
// parted, where its parts are those of its bytes; else each part is read alone.
std::vector<TLongName> LongNamesOf(INameTexts& texts, const std::string& record)
{
    const std::vector<TLongNameEntry> entries = PsppLongNameEntries(texts.Skeleton(record));
    const std::string whole = texts.Name(record);
    const std::vector<TLongNameEntry> parted = PsppLongNameEntries(whole);
    const bool readWhole = !whole.empty() && parted.size() == entries.size();
    std::vector<TLongName> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TLongNameEntry& e = entries[i];
        TLongName n;
        n.Bytes = e.ValueBytes;
        if (readWhole) {
            n.Key = FoldName(LookedUp(whole, parted[i]));
            n.Name = whole.substr(parted[i].ValueAt, parted[i].ValueBytes);
        } else {
            n.Key = NameKey(texts, LookedUp(record, e));
            n.Name = texts.Name(std::string_view(record).substr(e.ValueAt, e.ValueBytes));
        }
        names.push_back(std::move(n));
    }
    return names;
}

// The names of the variables (their short names, by index), renamed by the entries of the
// long-name record one after the other, as PSPP renames them: an entry whose key names no
// variable, whose name PSPP does not take or is another variable's is passed by.
void RenameByLongNames(INameTexts& texts, const std::vector<TRecordText>& longNames,
                       const std::vector<std::string>& shortNames, std::vector<std::string>& names)
{
    std::map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < shortNames.size(); ++i) byKey.emplace(NameKey(texts, shortNames[i]), i);
    // PSPP reads the first record of units of one byte, and passes a second by.
    const auto record =
        std::find_if(longNames.begin(), longNames.end(), [](const TRecordText& r) { return r.Unit == 1; });
    if (record == longNames.end()) return;
    for (const TLongName& n : LongNamesOf(texts, record->Text)) {
        const auto named = byKey.find(n.Key);
        if (named == byKey.end() || !PsppTakesName(n.Name, n.Bytes)) continue;
        const std::string key = FoldName(n.Name);
        const auto other = byKey.find(key);
        if (other != byKey.end() && other->second != named->second) continue;
        const std::size_t i = named->second;
        byKey.erase(named);
        byKey[key] = i;
        names[i] = n.Name;
    }
}

}  // namespace

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The widest string's width, as a very-long-string record gives it, and one more, which takes as
// many segments of 252 bytes.
constexpr std::string_view WidestText = "32767";
static_assert(MaxStringLength == 32767 && (MaxStringLength + 1 + 251) / 252 == (MaxStringLength + 251) / 252);

TNamesHandedOver HandOverNames(INameTexts& texts, const std::vector<TVarRecord>& records,
                               const std::vector<TRecordText>& longNames, const std::vector<TRecordText>& longStrings,
                               const std::vector<std::size_t>& heads, const std::string& passedOver)
{
    TNamesHandedOver out;
    // Every name ReadStat is handed as it stands: the variables' and the keys of the
    // very-long-string records.
    std::set<std::string> taken;
    for (const TVarRecord& r : records) taken.insert(UpperAscii(r.Name));
    for (const TRecordText& record : longStrings)
        for (const TLongStringKey& k : LongStringKeys(texts, record.Text))
            taken.insert(UpperAscii(record.Text.substr(k.At, k.Bytes)));
    TStandIns standIns(taken);
    TShortNames shortNames(texts, records, standIns);
    const auto field = [](const std::string& name) {
        return name + std::string(8 - std::min<std::size_t>(name.size(), 8), ' ');
    };
    std::vector<std::string> shortOfHeads;
    {
        std::vector<std::string> shortOfRecords;  // of the records that are no continuation
        for (const TVarRecord& r : records) {
            if (r.Width < 0) continue;
            shortOfRecords.push_back(r.Name);
            const std::string handed = shortNames.Handed(r.Name);
            if (handed != r.Name || ReadStatName(r.NameField) != r.Name)
                out.Patches.push_back(TPatch{r.NameAt, field(handed)});
        }
        for (const std::size_t head : heads) shortOfHeads.push_back(shortOfRecords.at(head));
    }
    for (const TRecordText& record : longStrings) {
        for (const TLongStringKey& k : LongStringKeys(texts, record.Text)) {
            const std::string key = record.Text.substr(k.At, k.Bytes);
            const bool hasWidth = k.EntryBytes > k.Bytes;
            // Bytes without "=" after a tab are no entry: in a set that shifts between ASCII and
            // other characters (ISO-2022-CN) the record ends with the shift back to ASCII. ReadStat
            // refuses them, and reads them as the zero bytes that may end an entry.
            if (!hasWidth && k.At > 0 && record.Text[k.At - 1] == '\t') {
                out.Patches.push_back(TPatch{record.At + k.At - 1, std::string(k.EntryBytes + 1, '\0')});
                continue;
            }
            // ReadStat keeps a string's bytes in a buffer of its width and drops the last byte of
            // one of the widest that fills it: it is told a width one larger, which takes as many
            // segments, and the variable keeps its own (the walk's width).
            const std::size_t widthAt = k.At + k.Bytes + 1;
            if (hasWidth && std::string_view(record.Text).substr(widthAt, k.EntryBytes - k.Bytes - 1) == WidestText)
                out.Patches.push_back(TPatch{record.At + widthAt, std::to_string(MaxStringLength + 1)});
            // An entry whose key names no variable is passed by, by ReadStat as by PSPP, where
            // ReadStat can read it; one whose key is longer than ReadStat takes (STRASSENN=00256)
            // is handed over as one whose key names nothing and gives the width 0.
            if (!shortNames.Names(key) && key.size() > 8 && hasWidth) {
                const std::string nothing = standIns.For(8, "entry at " + std::to_string(record.At + k.At));
                if (!nothing.empty())
                    out.Patches.push_back(
                        TPatch{record.At + k.At, nothing + "=" + std::string(k.EntryBytes - 9, '0')});
            } else if (const std::string handed = shortNames.Handed(key); handed != key) {
                out.Patches.push_back(TPatch{record.At + k.At, handed});
            }
        }
    }
    out.StandInsRanOut = standIns.RanOut();
    for (const TRecordText& record : longNames) {
        // An empty record is read as two document records already.
        if (!record.Text.empty()) out.Patches.push_back(TPatch{record.At - 12, passedOver});
    }
    for (const std::string& raw : shortOfHeads) out.Names.push_back(texts.Name(raw));
    RenameByLongNames(texts, longNames, shortOfHeads, out.Names);
    return out;
}

}  // namespace kv::sav
