/*
 * Damages system files on purpose and checks that the component reading them either refuses or
 * gives a sound result. MakeMutationSources has pspp save the same cases in three storage forms,
 * and LayoutOf maps the fields, records and case ends of each. RunMutationCampaign then draws
 * mutants with Mutate, writes each to disk, reads it back and hands the result to CheckMutantRead.
 * The class and the changed offsets noted in a mutant decide how closely its read must match that
 * of the undamaged source. Offsets refer to the source's layout, so only mutants of class
 * Structure may change the length of the file.
 */
#include "spss_mutation.h"

#include <charconv>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

#include "spss_text.h"
#include "spssio.h"

namespace kv::spsstest {

namespace {

// The room left is found by subtraction after at is known to lie within the string, so a huge
// offset cannot wrap round and pass. On failure v keeps its value.
bool Int32At(const std::string& b, std::size_t at, std::int32_t& v)
{
    if (at > b.size() || b.size() - at < 4) return false;
    std::memcpy(&v, b.data() + at, 4);
    return true;
}

// There is no bounds check: the caller must know that eight bytes lie at the offset. Fields of a
// layout marked Ok do, since the walk fails when a record runs past the end.
void PutDouble(std::string& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }

double DoubleAt(const std::string& b, std::size_t at)
{
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Walks the dictionary records; false when the file holds something PSPP does not write.
bool WalkRecords(const std::string& b, TSavLayout& l, int& slots)
{
    // The dictionary records follow the fixed header of 176 bytes; LayoutOf has already turned
    // away anything shorter.
    std::size_t pos = 176;
    for (;;) {
        std::int32_t type = 0;
        if (!Int32At(b, pos, type)) return false;
        const std::size_t start = pos;
        l.Fields.push_back({pos, 4, 'i'});
        // Empty fields are left out, because the mutations draw a byte position below the field's
        // size and need at least one to choose from.
        auto field = [&](std::size_t at, std::size_t size, char kind) {
            if (size > 0) l.Fields.push_back({at, size, kind});
        };
        // A variable record: five more integers after the type, the short name at 24, then an
        // optional label and the missing values.
        if (type == 2) {
            std::int32_t varType = 0, hasLabel = 0, missing = 0;
            if (!Int32At(b, pos + 4, varType) || !Int32At(b, pos + 8, hasLabel) || !Int32At(b, pos + 12, missing))
                return false;
            for (std::size_t k = 4; k < 24; k += 4) field(pos + k, 4, 'i');
            field(pos + 24, 8, 't');
            pos += 32;
            if (hasLabel == 1) {
                std::int32_t len = 0;
                if (!Int32At(b, pos, len) || len < 0) return false;
                field(pos, 4, 'i');
                field(pos + 4, static_cast<std::size_t>(len), 't');
                // The label is padded to a multiple of four: a length of 5 takes 4 + 8 = 12 bytes
                // with its length field.
                pos += 4 + (static_cast<std::size_t>(len) + 3) / 4 * 4;
            }
            // A negative count marks a range, and its absolute value still tells how many
            // eight-byte values follow: -2 is followed by two, -3 by three.
            for (int k = 0; k < std::abs(missing); ++k, pos += 8) field(pos, 8, 'v');
            // Type -1 continues a long string: it takes a slot of the case but begins no variable.
            // A string of 20 bytes after one number thus fills slots 1 to 3, and VariableSlot
            // holds 0 and 1.
            if (varType != -1) l.VariableSlot.push_back(slots);
            ++slots;
        } else if (type == 3) {
            std::int32_t count = 0;
            if (!Int32At(b, pos + 4, count) || count < 0) return false;
            field(pos + 4, 4, 'i');
            pos += 8;
            for (std::int32_t k = 0; k < count; ++k) {
                // Eight bytes of value and the length byte must be there before the length is
                // read.
                if (pos + 9 > b.size()) return false;
                field(pos, 8, 'v');
                const auto len = static_cast<unsigned char>(b[pos + 8]);
                field(pos + 8, 1, 'b');
                field(pos + 9, len, 't');
                // Length byte and text are padded together to a multiple of eight: a label of 3
                // bytes takes 8, one of 8 bytes takes 16, each after the eight bytes of its value.
                pos += 8 + (1 + std::size_t{len} + 7) / 8 * 8;
            }
            std::int32_t four = 0, n = 0;
            // The list of variables, type 4, must follow the labels at once. Both are stored as
            // one entry of Records, so MutateRecords deletes, doubles or moves them together.
            if (!Int32At(b, pos, four) || four != 4 || !Int32At(b, pos + 4, n) || n < 0) return false;
            field(pos, 4, 'i');
            field(pos + 4, 4, 'i');
            pos += 8;
            for (std::int32_t k = 0; k < n; ++k, pos += 4) field(pos, 4, 'i');
        } else if (type == 6) {
            std::int32_t lines = 0;
            if (!Int32At(b, pos + 4, lines) || lines < 0) return false;
            field(pos + 4, 4, 'i');
            pos += 8;
            field(pos, 80 * static_cast<std::size_t>(lines), 't');
            pos += 80 * static_cast<std::size_t>(lines);
        } else if (type == 7) {
            // An extension record carries size times count bytes after its head of 16. The subtype
            // decides the kind of its fields, and through the kind how strictly a read of the
            // mutant is judged.
            std::int32_t subtype = 0, size = 0, count = 0;
            if (!Int32At(b, pos + 4, subtype) || !Int32At(b, pos + 8, size) || !Int32At(b, pos + 12, count) ||
                size < 0 || count < 0)
                return false;
            for (std::size_t k = 4; k < 16; k += 4) field(pos + k, 4, 'i');
            pos += 16;
            const std::size_t len = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
            if (subtype == 13 || subtype == 17 || subtype == 18) {
                field(pos, len, 't');
            } else if (subtype == 3 || subtype == 11) {
                for (std::size_t k = 0; k + 4 <= len; k += 4) field(pos + k, 4, 'i');
            } else if (subtype == 4) {
                for (std::size_t k = 0; k + 8 <= len; k += 8) field(pos + k, 8, 'd');
            } else if (subtype == 16) {
                // Kind q, unlike d, counts as Structure when changed.
                for (std::size_t k = 0; k + 8 <= len; k += 8) field(pos + k, 8, 'q');
            } else {
                // Other subtypes, such as the 14 of VeryLongStringRecord, get a kind of their own:
                // MutateField changes single bytes in them and classes that as Structure, so the
                // cells are not expected to stay as they were.
                field(pos, len, 'T');
            }
            pos += len;
        } else if (type == 999) {
            field(pos + 4, 4, 'i');
            pos += 8;
            // The end record is the last entry of Records, which MutateRecords relies on when it
            // leaves out the last index.
            l.Records.push_back({start, pos});
            l.DataStart = pos;
            return pos <= b.size();
        } else {
            return false;
        }
        if (pos > b.size()) return false;
        l.Records.push_back({start, pos});
    }
}

// Decodes the bytecode-compressed cases of the file far enough to know where each case ends.
void FindCaseEnds(const std::string& b, TSavLayout& l)
{
    // Data come in blocks of eight opcodes, followed by eight bytes for each opcode 253 among
    // them. Opcode 0 fills no slot and 252 ends the data.
    std::size_t pos = l.DataStart;
    int slot = 0;
    while (pos + 8 <= b.size()) {
        const std::size_t block = pos;
        pos += 8;
        for (std::size_t k = 0; k < 8; ++k) {
            const auto op = static_cast<unsigned char>(b[block + k]);
            if (op == 0) continue;
            if (op == 252) return;
            if (op == 253) pos += 8;
            if (++slot == l.CaseSlots) {
                // The end lies behind the whole opcode block and the literals used so far. With a
                // block at 1000 and two literals by then it is 1024, so a change to any opcode of
                // that block counts as before the end, even one that belongs to the next case.
                l.CaseEnds.push_back(pos);
                slot = 0;
            }
        }
    }
}

}  // namespace

// Ok is set only when the whole dictionary was understood; until then the layout may be partly
// filled and must not be used for mutations or checks.
TSavLayout LayoutOf(const std::string& b)
{
    TSavLayout l;
    if (b.size() < 176) return l;
    const std::string mark = b.substr(0, 4);
    if (mark != "$FL2" && mark != "$FL3") return l;
    // The fixed header fields. The mark in bytes 0 to 3 and the padding from 173 on belong to no
    // field, so only a flipped bit or a cut reaches them, and ClassAt counts them as Structure.
    l.Fields = {{4, 60, 't'},  {64, 4, 'i'}, {68, 4, 'i'},  {72, 4, 'i'},  {76, 4, 'i'},
                {80, 4, 'i'},  {84, 8, 'd'}, {92, 9, 't'},  {101, 8, 't'}, {109, 64, 't'}};
    std::int32_t compression = 0;
    Int32At(b, 72, compression);
    // The mark $FL3 alone decides for 2, whatever the header field says. Cases are located one by
    // one only for 0 and 1.
    l.Compression = mark == "$FL3" ? 2 : compression;
    int slots = 0;
    if (!WalkRecords(b, l, slots)) return l;
    l.CaseSlots = slots;
    if (l.Compression == 1) FindCaseEnds(b, l);
    l.Ok = true;
    return l;
}

// ---- Mutations -------------------------------------------------------------------------------

namespace {

// Among the edge values are record types the walk knows, 2, 3, 4, 7 and 999, so a changed type
// field can turn one valid record into another.
constexpr std::int32_t InterestingInts[] = {0,     1,     -1,    2,     3,     4,       7,          8,
                                           9,     255,   256,   32767, 32768, 65535,   0x7FFFFFFF,
                                           -0x7FFFFFFF - 1, -2, 999, 1000000, -0x7FFFFFFF};
// The lowest double stands for system-missing, so its nearest neighbour is here too: it is an
// ordinary number and must not be taken for missing.
const double InterestingDoubles[] = {0.0,   -0.0,   1.0,    -1.0,   100.0,   251.0,   1e300, -1e300,
                                     DBL_MAX, -DBL_MAX, std::nextafter(-DBL_MAX, 0.0), DBL_TRUE_MIN,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), -2147483647.0};
constexpr unsigned char InterestingBytes[] = {0x00, 0x01, 0x20, 0x3D, 0x09, 0x2F, 0x7F, 0x80,
                                              0xBF, 0xC0, 0xC3, 0xE2, 0xF4, 0xFE, 0xFF, 0x41};
// Holds the codes that FindCaseEnds treats apart, 0, 252 and 253, along with their neighbours.
constexpr unsigned char InterestingOpcodes[] = {0, 1, 2, 99, 100, 101, 250, 251, 252, 253, 254, 255};

template <class T, std::size_t N>
const T& Pick(const T (&items)[N], TMutationRandom& random)
{
    return items[random.Below(N)];
}

// The pointers lead into l.Fields and hold only as long as that layout lives unchanged.
std::vector<const TSavField*> FieldsOf(const TSavLayout& l, const std::string& kinds)
{
    std::vector<const TSavField*> out;
    for (const TSavField& f : l.Fields)
        if (kinds.find(f.Kind) != std::string::npos) out.push_back(&f);
    return out;
}

// What a change of the byte at offset means for the reading of cases.
TMutationClass ClassAt(const TSavLayout& l, std::size_t at)
{
    // In the form saved with /ZCOMPRESSED one byte can affect any later case, so nothing is
    // expected of the cells there.
    if (at >= l.DataStart) return l.Compression == 2 ? TMutationClass::Structure : TMutationClass::Data;
    for (const TSavField& f : l.Fields)
        if (at >= f.Offset && at < f.Offset + f.Size)
            return f.Kind == 't' || f.Kind == 'v' ? TMutationClass::Text
                   : f.Kind == 'd'                ? TMutationClass::Header
                                                  : TMutationClass::Structure;
    return TMutationClass::Structure;  // padding: a reader may look at it all the same
}

// Changes one field that is not plain text. Values of labels and missing values count as Text
// because they must not alter a cell; a changed integer, length byte or q field may alter
// anything.
void MutateField(const TSavLayout& l, TMutant& m, TMutationRandom& random)
{
    const auto fields = FieldsOf(l, "ibdvqT");
    if (fields.empty()) return;
    const TSavField& f = *fields[random.Below(fields.size())];
    m.Class = f.Kind == 'v' ? TMutationClass::Text : f.Kind == 'd' ? TMutationClass::Header : TMutationClass::Structure;
    if (f.Kind == 'i') {
        std::int32_t old = 0;
        Int32At(m.Bytes, f.Offset, old);
        // Three of the four choices stay near the old value, since small errors in a count or
        // length pass simple range checks more easily: 18 can become 19, 17 or 36.
        const std::int32_t choices[] = {Pick(InterestingInts, random), static_cast<std::int32_t>(old + 1),
                                        static_cast<std::int32_t>(old - 1),
                                        static_cast<std::int32_t>(static_cast<std::uint32_t>(old) * 2u)};
        const std::int32_t v = Pick(choices, random);
        PutInt32(m.Bytes, f.Offset, v);
        m.What = "int at " + std::to_string(f.Offset) + " = " + std::to_string(v);
    } else if (f.Kind == 'd' || f.Kind == 'v' || f.Kind == 'q') {
        // A q field gets the bits of a double as well, so 1.0 stands there as the integer
        // 0x3FF0000000000000.
        const double v = Pick(InterestingDoubles, random);
        PutDouble(m.Bytes, f.Offset, v);
        m.What = std::string("double at ") + std::to_string(f.Offset) + " = " + std::to_string(v);
    } else {
        // For a label's length byte the size is 1, so that byte itself is hit; in a T field it can
        // be any byte.
        const std::size_t at = f.Offset + random.Below(f.Size);
        m.Bytes[at] = static_cast<char>(Pick(InterestingBytes, random));
        m.What = "byte at " + std::to_string(at) + " of " + std::string(1, f.Kind);
    }
}

// Each way of changing a text keeps its size, so every later offset of the layout stays valid and
// the cells can still be compared. Half the draws fall to the default case.
void MutateText(const TSavLayout& l, TMutant& m, TMutationRandom& random)
{
    const auto texts = FieldsOf(l, "t");
    if (texts.empty()) return;
    const TSavField& f = *texts[random.Below(texts.size())];
    m.Class = TMutationClass::Text;
    switch (random.Below(4)) {
    case 0:  // blank it
        std::memset(m.Bytes.data() + f.Offset, random.Below(2) == 0 ? ' ' : 0, f.Size);
        m.What = "blank text at " + std::to_string(f.Offset);
        break;
    case 1: {  // another text of the same size in its place: a repeated name
        std::vector<const TSavField*> same;
        // Only a text of equal size will do, as the copy must fill the field exactly.
        for (const TSavField* g : texts)
            if (g->Size == f.Size && g != &f) same.push_back(g);
        if (!same.empty()) {
            const TSavField& g = *same[random.Below(same.size())];
            std::memcpy(m.Bytes.data() + f.Offset, m.Bytes.data() + g.Offset, f.Size);
        }
        m.What = "copied text at " + std::to_string(f.Offset);
        break;
    }
    default: {
        const int bytes = 1 + static_cast<int>(random.Below(3));
        for (int k = 0; k < bytes; ++k)
            m.Bytes[f.Offset + random.Below(f.Size)] = static_cast<char>(Pick(InterestingBytes, random));
        m.What = "text bytes at " + std::to_string(f.Offset);
        break;
    }
    }
}

// Changes cell data and notes every offset touched, from which CheckMutantRead works out which
// cells may differ. One time in five it makes two to four changes instead of one.
void MutateData(const TSavLayout& l, TMutant& m, TMutationRandom& random)
{
    const std::size_t size = m.Bytes.size();
    if (l.DataStart >= size) return;
    m.Class = l.Compression == 2 ? TMutationClass::Structure : TMutationClass::Data;
    const int changes = random.Below(5) == 0 ? 2 + static_cast<int>(random.Below(3)) : 1;
    for (int k = 0; k < changes; ++k) {
        const std::size_t at = l.DataStart + random.Below(size - l.DataStart);
        if (l.Compression == 0 && random.Below(2) == 0) {
            // A whole cell: a number that means something to a reader.
            const std::size_t cell = at - (at - l.DataStart) % 8;
            // A last cell of fewer than eight bytes is passed over, as writing it would run past
            // the end.
            if (cell + 8 > size) continue;
            PutDouble(m.Bytes, cell, Pick(InterestingDoubles, random));
            for (std::size_t j = 0; j < 8; ++j) m.Offsets.push_back(cell + j);
            continue;
        }
        switch (random.Below(3)) {
        case 0: m.Bytes[at] = static_cast<char>(Pick(InterestingOpcodes, random)); break;
        case 1: m.Bytes[at] = static_cast<char>(m.Bytes[at] ^ (1 << random.Below(8))); break;
        default: m.Bytes[at] = static_cast<char>(random.Below(256)); break;
        }
        // Noted even if the draw gave the old byte again. That does no harm, as the check compares
        // with what the bytes now hold.
        m.Offsets.push_back(at);
    }
    m.What = "data bytes from " + (m.Offsets.empty() ? std::string("-") : std::to_string(m.Offsets.front()));
}

void MutateRecords(const TSavLayout& l, TMutant& m, TMutationRandom& random)
{
    m.Class = TMutationClass::Structure;
    if (l.Records.size() < 2) return;
    // With five records this draws 0 to 3; index 4 is the end record.
    const std::size_t r = random.Below(l.Records.size() - 1);  // never the end record
    const auto [start, end] = l.Records[r];
    const std::string record = m.Bytes.substr(start, end - start);
    switch (random.Below(3)) {
    case 0:
        m.Bytes.erase(start, end - start);
        m.What = "record " + std::to_string(r) + " deleted";
        break;
    case 1:
        m.Bytes.insert(start, record);
        m.What = "record " + std::to_string(r) + " twice";
        break;
    default: {
        // Records lie end to end, so the pair is replaced as one stretch of the same total length.
        // The second may be the end record; the first then lands behind it, where the cases begin.
        const auto [nextStart, nextEnd] = l.Records[r + 1];
        const std::string next = m.Bytes.substr(nextStart, nextEnd - nextStart);
        m.Bytes.replace(start, nextEnd - start, next + record);
        m.What = "records " + std::to_string(r) + " and " + std::to_string(r + 1) + " swapped";
        break;
    }
    }
}

}  // namespace

// Makes one change to a copy of the source, so that the source's layout still fits while the
// change is made. Of 100 draws 25 go to fields, 17 to texts, 38 to data, 10 to a flipped bit
// anywhere, 6 to whole records and 4 to a cut. The source must not be empty.
TMutant Mutate(const TMutationSource& source, TMutationRandom& random)
{
    const TSavLayout& l = source.Layout;
    TMutant m;
    m.Bytes = source.Bytes;
    const std::size_t kind = random.Below(100);
    if (kind < 25) {
        MutateField(l, m, random);
    } else if (kind < 42) {
        MutateText(l, m, random);
    } else if (kind < 80) {
        MutateData(l, m, random);
    } else if (kind < 90) {
        const std::size_t at = random.Below(m.Bytes.size());
        m.Bytes[at] = static_cast<char>(m.Bytes[at] ^ (1 << random.Below(8)));
        m.Class = ClassAt(l, at);
        // Only the check of class Data uses the offsets.
        if (m.Class == TMutationClass::Data) m.Offsets.push_back(at);
        m.What = "bit flipped at " + std::to_string(at);
    } else if (kind < 96) {
        MutateRecords(l, m, random);
    } else {
        // The new length is below the old one, so something is always cut off; it can be 0, which
        // leaves an empty file.
        const std::size_t at = random.Below(m.Bytes.size());
        m.Bytes.resize(at);
        m.Class = TMutationClass::Structure;
        m.What = "cut at " + std::to_string(at);
    }
    return m;
}

// ---- Checks ----------------------------------------------------------------------------------

namespace {

// Counts characters of UTF-8 by leaving out continuation bytes, those of the form 10xxxxxx: C3 A4
// is two bytes but one character.
std::size_t CharCount(const std::string& s)
{
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A number of a cell as the layer gives it: the lowest double for system-missing and for what
// is no number.
double AsRead(double x) { return std::isfinite(x) && x != -DBL_MAX ? x : Lowest; }

// What must hold for any read that was not refused, however the file was damaged.
void CheckSound(const TComponentRead& r, std::vector<std::string>& faults)
{
    std::set<std::string> names;
    for (const std::string& name : r.Names) {
        if (name.empty()) faults.push_back("an empty name");
        // Names are compared in folded form, so two spellings that fold alike count as a repeat.
        if (!names.insert(sav::FoldName(name)).second) faults.push_back("the name " + name + " twice");
    }
    if (r.Count < 0) faults.push_back("a negative case count");
    // At most SPSS_KEPT_CASES rows are expected, however many cases the file claims to hold.
    if (r.Numbers.size() != static_cast<std::size_t>(std::min(r.Count, SPSS_KEPT_CASES)))
        faults.push_back("not every case could be read");
    for (std::size_t c = 0; c < r.Numbers.size(); ++c) {
        for (std::size_t i = 0; i < r.Names.size(); ++i) {
            if (!std::isfinite(r.Numbers[c][i]) || !std::isfinite(r.Dates[c][i]))
                faults.push_back("no number in case " + std::to_string(c));
            if (r.IsString[i] && CharCount(r.Texts[c][i]) > static_cast<std::size_t>(r.Widths[i]))
                faults.push_back("a text longer than its variable in case " + std::to_string(c));
            if (!sav::IsUtf8(r.Texts[c][i])) faults.push_back("malformed text in case " + std::to_string(c));
        }
    }
}

void CheckCell(const TComponentRead& want, const TComponentRead& got, std::size_t c, std::size_t i,
               std::vector<std::string>& faults)
{
    // Plain equality will do for numbers, since CheckSound has already reported any NaN in the
    // read, and the comparison is then not reached.
    const bool same = want.IsString[i] ? got.Texts[c][i] == want.Texts[c][i]
                                       : got.Numbers[c][i] == want.Numbers[c][i];
    if (!same)
        faults.push_back("case " + std::to_string(c) + " variable " + std::to_string(i) + " reads " +
                         got.Texts[c][i] + " instead of " + want.Texts[c][i]);
}

}  // namespace

// Returns the faults found, none for a good read. A refusal is accepted for every class of mutant,
// provided that its message says something.
std::vector<std::string> CheckMutantRead(const TMutationSource& source, const TMutant& mutant,
                                         const TComponentRead& read)
{
    std::vector<std::string> faults;
    if (read.Refused) {
        // Every refusal says something after its prefix.
        const std::size_t colon = read.Message.find(": ");
        // A message that ends right after its first colon and space holds only a prefix.
        if (read.Message.empty() || (colon != std::string::npos && colon + 2 == read.Message.size()))
            faults.push_back("an empty message: [" + read.Message + "]");
        return faults;
    }
    CheckSound(read, faults);
    // An unsound read goes no further, as the comparisons below index its rows and columns. After
    // a change of structure there is no telling what the cells should be.
    if (!faults.empty() || mutant.Class == TMutationClass::Structure) return faults;
    const TComponentRead& original = source.Original;
    if (mutant.Class == TMutationClass::Header) {
        if (read.Names != original.Names || read.Count != original.Count || read.Numbers != original.Numbers ||
            read.Texts != original.Texts)
            faults.push_back("a damaged bias or floating-point record changed what was read");
        return faults;
    }
    // Number of variables, their types and the case count must agree before cells are compared by
    // index. Only the number of names is compared, since a changed text may well rename a
    // variable.
    if (read.Names.size() != original.Names.size() || read.IsString != original.IsString ||
        read.Count != original.Count) {
        faults.push_back("the dictionary or the case count changed");
        return faults;
    }
    const TSavLayout& l = source.Layout;
    const std::size_t cases = read.Numbers.size();
    if (mutant.Class == TMutationClass::Text) {
        for (std::size_t c = 0; c < cases; ++c)
            for (std::size_t i = 0; i < read.Names.size(); ++i) CheckCell(original, read, c, i, faults);
        return faults;
    }
    if (read.Names != original.Names) faults.push_back("a name changed with the data");
    // Offsets stand in the order drawn, hence the search for the smallest. Without any, the file's
    // size makes every case count as lying before the change.
    const std::size_t first = mutant.Offsets.empty() ? mutant.Bytes.size() : *std::min_element(mutant.Offsets.begin(), mutant.Offsets.end());
    if (l.Compression == 1) {
        // Cases read before the first changed byte are as they were.
        for (std::size_t c = 0; c < cases && c < l.CaseEnds.size() && l.CaseEnds[c] <= first; ++c)
            for (std::size_t i = 0; i < read.Names.size(); ++i) CheckCell(original, read, c, i, faults);
        return faults;
    }
    // Uncompressed: a changed number reads as the bytes now say, every other cell as it was.
    const std::set<std::size_t> changed(mutant.Offsets.begin(), mutant.Offsets.end());
    const auto slots = static_cast<std::size_t>(l.CaseSlots);
    for (std::size_t c = 0; c < cases; ++c) {
        for (std::size_t i = 0; i < read.Names.size(); ++i) {
            // Assumes one entry of VariableSlot for each name, which MakeMutationSources checks
            // for its sources.
            const std::size_t slot = static_cast<std::size_t>(l.VariableSlot[i]);
            const std::size_t next = i + 1 < l.VariableSlot.size() ? static_cast<std::size_t>(l.VariableSlot[i + 1]) : slots;
            // With data from 1000, five slots to a case, case 2 and a variable in slot 1 alone,
            // the cell covers 1000 + 11 * 8 = 1088 up to but not including 1096. A longer string
            // reaches to the next variable's slot, the last variable to the end of the case.
            const std::size_t from = l.DataStart + (c * slots + slot) * 8;
            const std::size_t to = l.DataStart + (c * slots + next) * 8;
            // The first changed offset at or after the cell's start hits the cell if it lies
            // before its end. A string that is hit is held only to the rules of CheckSound.
            const bool hit = changed.lower_bound(from) != changed.end() && *changed.lower_bound(from) < to;
            if (!hit) {
                CheckCell(original, read, c, i, faults);
            } else if (!read.IsString[i] && read.Numbers[c][i] != AsRead(DoubleAt(mutant.Bytes, from))) {
                faults.push_back("case " + std::to_string(c) + " variable " + std::to_string(i) + " reads " +
                                 read.Texts[c][i] + ", not the number its bytes hold");
            }
        }
    }
    return faults;
}

// ---- Campaigns -------------------------------------------------------------------------------

std::string VeryLongStringRecord(const std::string& text)
{
    // The head has the form WalkRecords expects of an extension: type 7, subtype 14, items of one
    // byte and their number, so that size times count is the length of the text.
    std::string record(16, '\0');
    const std::int32_t head[4] = {7, 14, 1, static_cast<std::int32_t>(text.size())};
    std::memcpy(record.data(), head, sizeof head);
    return record + text;
}

bool PsppFindsAPartialCase(const std::string& warnings)
{
    return warnings.find("partial case") != std::string::npos ||
           warnings.find("Unexpected end of file") != std::string::npos;
}

// Each line holds six values, the fourth missing in every seventh case: case 3 gives 0.376000 "x
// y" 1 . 9 0.
std::string LayoutCaseLines(int cases)
{
    std::string lines;
    const char* const texts[] = {"abc", "\"\"", "\"twenty-four characters.\"", "\"x y\""};
    for (int c = 0; c < cases; ++c)
        lines += std::to_string(c * 0.125 + 0.001) + " " + texts[c % 4] + " " + std::to_string(c % 2) + " " +
                 (c % 7 == 3 ? std::string(".") : std::to_string(c * 0.5)) + " " + std::to_string(c * 3) + " " +
                 std::to_string(c % 3) + "\n";
    return lines;
}

std::uint64_t CommandNumber(int argc, char** argv, int index, std::uint64_t fallback)
{
    if (index >= argc) return fallback;
    const std::string_view text(argv[index]);
    std::uint64_t value = fallback;
    // When no number can be read, from_chars leaves value alone and the fallback stands. Digits
    // followed by other characters count: 12x gives 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Returns one source for each storage form, or nothing at all if any step fails. The caller must
// treat an empty result as a failure, for a campaign over no sources reports no faults.
std::vector<TMutationSource> MakeMutationSources(const TempDir& dir)
{
    std::string data;
    const char* const strings[] = {"abc", "\"x y\"", "zzzzzz", "q", "\"\"", "\xC3\xA4\xC3\xB6\xC3\xBC"};
    const char* const days[] = {"01-JAN-2000", ".", "29-FEB-2000", "01-MAR-1900", "31-DEC-2024", "01-JAN-1970"};
    for (int c = 0; c < 18; ++c) {
        data += (c % 7 == 1 ? std::string(".") : std::to_string(c * 1.25 - 4)) + " " + strings[c % 6] + " " +
                days[c % 6] + " " + std::to_string(1 + c % 3) + " " + std::to_string(c % 2) + "\n";
    }
    std::vector<TMutationSource> sources;
    const char* const options[] = {"/UNCOMPRESSED", "/COMPRESSED", "/ZCOMPRESSED"};
    for (const char* option : options) {
        const std::string path = dir.File("source" + std::to_string(sources.size()) + ".sav");
        // Labels, missing values, a document and a weight are set so that the dictionary offers
        // more kinds of record to damage than plain variables.
        const std::string syntax =
            "DATA LIST LIST /num (F8.2) str (A6) day (DATE11) w (F4.0) item (F1.0).\n"
            "BEGIN DATA\n" + data + "END DATA.\n"
            "VARIABLE LABELS num 'Z\xC3\xA4hler \xE2\x82\xAC' str 'Text'.\n"
            "VALUE LABELS num 1.25 'low' 5 'high' /str 'abc' 'letters' /item 0 'no' 1 'yes'.\n"
            "MISSING VALUES num (9, 99) str ('zz').\n"
            "DOCUMENT A note.\nFILE LABEL Label.\nWEIGHT BY w.\n"
            "SAVE OUTFILE='" + path + "' " + option + ".\n";
        WriteBytes(dir.File("sources.sps"), syntax);
        const TCommandResult r = Run(dir, "cd '" + dir.Path().string() + "' && pspp sources.sps");
        if (r.ExitCode != 0) return {};
        TMutationSource s;
        s.Name = option;
        s.Bytes = ReadBytes(path);
        s.Layout = LayoutOf(s.Bytes);
        // The undamaged file is read the same way as the mutants will be, so a later difference
        // comes from the damage.
        s.Original = ReadThroughComponent(path);
        // The checks rest on these conditions: a layout fully understood, all 18 cases read and
        // exactly one slot entry for each variable.
        if (!s.Layout.Ok || s.Original.Refused || s.Original.Count != 18 ||
            s.Layout.VariableSlot.size() != s.Original.Names.size())
            return {};
        sources.push_back(std::move(s));
    }
    return sources;
}

// One random sequence runs through all sources, so a reported mutant comes back only with the same
// seed, the same sources in the same order and the same number of mutants for each.
TCampaignResult RunMutationCampaign(const std::vector<TMutationSource>& sources, std::uint64_t seed,
                                    int mutantsPerSource, const TempDir& dir, double hangSeconds)
{
    TCampaignResult result;
    TMutationRandom random(seed);
    const std::string path = dir.File("mutant.sav");
    for (const TMutationSource& source : sources) {
        for (int k = 0; k < mutantsPerSource; ++k) {
            const TMutant m = Mutate(source, random);
            WriteBytes(path, m.Bytes);
            // Only the read is timed, not the writing of the mutant or its check.
            const auto start = std::chrono::steady_clock::now();
            const TComponentRead read = ReadThroughComponent(path);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++result.Mutants;
            ++(read.Refused ? result.Refused : result.Read);
            std::vector<std::string> faults = CheckMutantRead(source, m, read);
            if (seconds > hangSeconds) faults.push_back("a hang of " + std::to_string(seconds) + " s");
            // The count must be back at zero after every read, refused or not, so the caller must
            // have no file of its own open during a campaign.
            if (spssOpenFileCount() != 0) faults.push_back("a file left open");
            if (!read.ReaderReports.empty()) faults.push_back("a sanitizer report of the reader: " + read.ReaderReports);
            for (const std::string& f : faults)
                result.Faults.push_back("seed " + std::to_string(seed) + ", " + source.Name + ", mutant " +
                                        std::to_string(k) + " (" + m.What + "): " + f);
        }
    }
    return result;
}

}  // namespace kv::spsstest
