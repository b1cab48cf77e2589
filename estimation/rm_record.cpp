#include "rm_record.h"

#include <sys/mman.h>

#include <cstdint>
#include <memory>
#include <new>

namespace kv {

// The record is sized by its fixed maxima; a layout change that moves it far from this is a mistake.
static_assert(sizeof(TRMData) > 80'000'000 && sizeof(TRMData) < 100'000'000);

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t size) { return (size + HugePage - 1) / HugePage * HugePage; }

}  // namespace

void* TRMData::operator new(std::size_t size)
{
    // One huge page more than needed, so that the record can start on a huge-page boundary; the
    // slack on either side is given back at once.
    const std::size_t length = MappedLength(size);
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    const std::size_t head = aligned - start;
    if (head > 0) munmap(raw, head);
    munmap(reinterpret_cast<void*>(aligned + length), HugePage - head);
    void* record = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the record works the same, just slower to touch.
    madvise(record, length, MADV_HUGEPAGE);
    return record;
}

void TRMData::operator delete(void* p, std::size_t size) noexcept { munmap(p, MappedLength(size)); }

namespace {

// Far too large for any stack; one value-initialised heap instance for the life of the process.
std::unique_ptr<TRMData> AnalysisDataHolder = std::make_unique<TRMData>();

void FillSlots(TItemSlotTable& t, long double value)
{
    for (auto& row : t) row.Fill(value);
}

}  // namespace

TRMData& AnalysisData = *AnalysisDataHolder;

void ClearAnalysisResults(TRMData& Data)
{
    // Rows and columns 1.. only: row 0 and column 0 hold counts and weights that the loaders own.
    for (std::int64_t v = 1; v <= 5000; ++v) {
        for (std::int64_t j = 1; j <= 70; ++j) {
            Data.RawData[v][j] = MissingValue;
            Data.Data[v][j] = MissingValue;
        }
    }

    for (std::int64_t n = 1; n <= 100; ++n) {
        for (std::int64_t t = 0; t <= 6; ++t) {
            TItemSlotTable& table = Data.LrtSnapshots[n].Tables[t];
            for (std::int64_t i = 1; i <= 50; ++i) table[i].Fill(MissingValue);
        }
    }

    for (auto& row : Data.ItemTotal) row.Fill(0);
    FillSlots(Data.ItemProportion, 0.0L);
    for (auto& row : Data.RawScore) row.Fill(0);
    Data.Excluded.Fill(true);
    Data.InGroup.Fill(false);

    Data.PairSigma.Fill(MissingValue);
    Data.PairCorrSigma.Fill(MissingValue);
    Data.Uml1Sigma.Fill(MissingValue);
    Data.Uml2Sigma.Fill(MissingValue);
    Data.MinchiSigma.Fill(MissingValue);
    Data.ProxSigma.Fill(MissingValue);
    Data.ProxSigmaSE.Fill(MissingValue);
    Data.ProxDisc.Fill(MissingValue);
    FillSlots(Data.CmlSigma, MissingValue);

    Data.PairKsi.Fill(MissingValue);
    Data.PairCorrKsi.Fill(MissingValue);
    Data.Uml1Ksi.Fill(MissingValue);
    Data.Uml2Ksi.Fill(MissingValue);
    Data.MinchiKsi.Fill(MissingValue);
    FillSlots(Data.CmlKsi, MissingValue);
    FillSlots(Data.CmlKsiSE, MissingValue);
    FillSlots(Data.WleKsi, MissingValue);
    FillSlots(Data.CmlItemInformation, MissingValue);
    FillSlots(Data.CmlTestInformation, MissingValue);
    Data.CmlLogLikByGroup.Fill(MissingValue);

    for (auto& row : Data.ScoreItemCount) row.Fill(MissingInt);
    for (auto& row : Data.ScoreItemProportion) row.Fill(MissingValue);
    for (std::int64_t v = 1; v <= 5000; ++v) Data.PersonFit[v] = MissingValue;

    // The listing prints the CML standard errors, the PROX person table, the fourth information
    // criterion and the information matrix whenever their method is selected, also when the method
    // failed before writing them: none of them may show what an earlier run left.
    FillSlots(Data.CmlSigmaSE, MissingValue);
    Data.ProxKsi.Fill(MissingValue);
    Data.ProxKsiSE.Fill(MissingValue);
    Data.InfoCriteria.Fill(MissingValue);
    // Rows the person estimation leaves unwritten (scores 0 and k) read as zero information.
    for (auto& row : Data.InformationMatrix) row.Fill(0.0L);

    Data.PatternsValid = false;
    Data.PairCorrectionApplied = false;
    Data.GroupCode.Fill(MissingInt);
}

ITextPane& ListingOf(TRMData& Data)
{
    if (Data.ListingMemo == nullptr) RaiseInternalError("No listing bound to the analysis record");
    return *Data.ListingMemo;
}

ITextPane& LogOf(TRMData& Data)
{
    if (Data.LogMemo == nullptr) RaiseInternalError("No log bound to the analysis record");
    return *Data.LogMemo;
}

void ListError(TRMData& Data, const std::string& line)
{
    ListingOf(Data).Append(line);
    Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
}

void ListWarning(TRMData& Data, const std::string& line)
{
    ListingOf(Data).Append(line);
    Data.WarningCount = AddInt32(Data.WarningCount, 1);
}

}  // namespace kv
