// Structure-aware mutation of PSPP-written system files, and what a read of a mutant must give:
// a refusal with a message, or a sound content that agrees with the undamaged file wherever the
// mutation left it as it was. Shared by the mutation test of the suite and the campaign tool.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "spss_test_support.h"

namespace kv::spsstest {

// What a mutation changed, and so what a read of the mutant is held to.
enum class TMutationClass {
    Text,       // bytes of names, labels and other texts: the cases read as before, by position
    Data,       // bytes of the cases: the cells (uncompressed) or cases (compressed) before them
                // read as before
    Structure,  // counts, types, lengths, whole records: the read is sound or refused
    Header,     // the compression bias or a value of the floating-point record: the read is refused
                // or gives every value as before (a damaged record never moves system-missing)
};

// A field of the dictionary: 'i' a 32-bit integer, 'b' a one-byte length, 'd' a double that the
// reading of cases depends on (the bias, the float record), 'v' a double that it does not
// (missing values, values of value labels), 't' a text that it does not (names, labels,
// documents, long names, attributes), 'T' a text or opaque bytes that it does (the encoding,
// very long strings, long string labels and missing values), 'q' a 64-bit integer.
struct TSavField {
    std::size_t Offset = 0;
    std::size_t Size = 0;
    char Kind = 'i';
};

// The layout of a system file as PSPP writes it.
struct TSavLayout {
    bool Ok = false;
    int Compression = 0;  // 0 none, 1 bytecode, 2 zlib
    std::int32_t CaseSlots = 0;  // 8-byte slots of a case
    std::vector<TSavField> Fields;
    std::vector<std::pair<std::size_t, std::size_t>> Records;  // [start, end) of each record
    std::size_t DataStart = 0;
    std::vector<int> VariableSlot;  // the first slot of each variable
    // Bytecode compression: the offset up to which the file is read when case c is complete.
    std::vector<std::size_t> CaseEnds;
};

TSavLayout LayoutOf(const std::string& bytes);

struct TMutationSource {
    std::string Name;
    std::string Bytes;
    TSavLayout Layout;
    TComponentRead Original;
};

struct TMutant {
    std::string Bytes;
    TMutationClass Class = TMutationClass::Structure;
    std::vector<std::size_t> Offsets;  // the bytes a data mutation changed
    std::string What;                  // for the report
};

// A fixed pseudo-random sequence of its own, so that a seed always gives the same mutants.
class TMutationRandom {
public:
    explicit TMutationRandom(std::uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    std::uint64_t Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 17;
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

TMutant Mutate(const TMutationSource& source, TMutationRandom& random);

// The faults of the component's read of a mutant; empty when there are none.
std::vector<std::string> CheckMutantRead(const TMutationSource& source, const TMutant& mutant,
                                         const TComponentRead& read);

// The bytes of a very-long-string record (type 7, subtype 14) of the text, NAME=WIDTH entries.
std::string VeryLongStringRecord(const std::string& text);

// Whether PSPP's warnings say that a file ends inside a case.
bool PsppFindsAPartialCase(const std::string& warnings);

// The cases of the layout tests and campaign, as lines of DATA LIST LIST over LayoutVariables:
// eight value positions a case (s takes three), with raw, compressed, blank and missing values.
inline constexpr const char* LayoutVariables = "/x (F8.3) s (A24) i (F1.0) m (F5.1) y (F8.2) z (F2.0)";
std::string LayoutCaseLines(int cases);

// A number from the command line of a campaign tool, or the fallback.
std::uint64_t CommandNumber(int argc, char** argv, int index, std::uint64_t fallback);

// PSPP writes the sources into the folder: one data set uncompressed, bytecode-compressed and
// zlib-compressed, with strings, labels, value labels, missing values, a date, a document and a
// weight. Empty when PSPP or our read of its files failed.
std::vector<TMutationSource> MakeMutationSources(const TempDir& dir);

struct TCampaignResult {
    int Mutants = 0;
    int Read = 0;
    int Refused = 0;
    std::vector<std::string> Faults;
};

// Reads mutants of every source through the component, each one's read checked. A read that
// takes longer than hangSeconds counts as a hang.
TCampaignResult RunMutationCampaign(const std::vector<TMutationSource>& sources, std::uint64_t seed,
                                    int mutantsPerSource, const TempDir& dir, double hangSeconds);

}  // namespace kv::spsstest
