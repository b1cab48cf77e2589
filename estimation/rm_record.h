// The analysis record: all state of an analysis in one fixed-size record, held in the single
// global AnalysisData and passed by reference to every routine of the model estimation.
//
// Index conventions: items i = 1..k (k = ItemCount <= 50), raw scores r = 0..k, observations
// v = 1..N (N = ObservationCount <= 5000), analysis columns 1..70 (items, then the split
// criteria). The group slot g (0 whole sample, 1 and 2 the groups of a split) is always the last
// index. Element 0 or row 0 of a count-first array holds a count. -2147483647 marks a missing
// value in float and integer fields alike.
#pragma once

#include <cstdint>
#include <string>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_gamm.h"
#include "rm_shared_types.h"

namespace kv {

// Most items and most observations the record holds.
inline constexpr std::int32_t MaxItems = 50;
inline constexpr std::int32_t MaxObservations = 5000;
// Codes of the data sources: a text file, and the simulated sets (30 to 34), among them the set
// simulated from the Rasch model, whose listings also show the true values.
inline constexpr std::int32_t SourceText = 2;
inline constexpr std::int32_t FirstSimulatedSource = 30;
inline constexpr std::int32_t SourceRaschSimulation = 31;
inline constexpr std::int32_t LastSimulatedSource = 34;
// Most bootstrap samples of one run, as many as the record's tables of bootstrap statistics hold.
inline constexpr std::int32_t MaxBootstrapSamples = 200000;

// Common shapes of the record's tables.
using TSlotTriple = CheckedArray<long double, 0, 2>;
using TItemSlotTable = CheckedArray<TSlotTriple, 0, 50>;      // ext [0..50][0..2]
using TIntSlotTriple = CheckedArray<std::int32_t, 0, 2>;
using TItemSlotIntTable = CheckedArray<TIntSlotTriple, 0, 50>;  // int32 [0..50][0..2]
using TScoreItemTable = CheckedArray<CheckedArray<long double, 1, 50>, 0, 50>;  // ext [0..50][1..50]
using TItemVector = CheckedArray<long double, 0, 50>;
using TItemVector1 = CheckedArray<long double, 1, 50>;
using TObsVector = CheckedArray<long double, 0, 5000>;
using TRecodeList = CheckedArray<std::int32_t, 0, 63>;
static_assert(TItemVector::High == MaxItems && TObsVector::High == MaxObservations);

// Settings of the likelihood-ratio test and its parametric bootstrap, filled by the analysis
// driver at the start of a run.
struct TLrtSettings {
    std::int32_t Tag = 99;
    std::int32_t Samples = 0;    // bootstrap samples m, 0..200000; 0 = no bootstrap
    std::int32_t Algorithm = 0;  // 0 fixed, 1 free, 2 normal row marginals, 3 naive bootstrap
    long double Mean = 0.0L;
    long double Variance = 1.0L;
    bool AutoCorrect = false;
    bool LogDetails = false;
    bool H0 = false;
    bool H1 = false;
    // original size, 100, 250, 500, 750, 1000, 2500, 5000, custom
    CheckedArray<bool, 0, 8> SampleSizes{};
    std::int32_t CustomSize = 0;
};

// The item tables kept per likelihood-ratio test number; table 0 is the copy of CmlSigma made
// after the test.
struct TLrtSnapshot {
    CheckedArray<TItemSlotTable, 0, 7> Tables{};
};

struct TRMData {
    // Mapped directly in huge pages: the record is allocated rarely, and its first touch would
    // otherwise cost some twenty thousand page faults.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // ---- settings, counters and output panes ----
    std::int32_t EditionNumber = 0;
    ITextPane* ListingMemo = nullptr;
    ITextPane* LogMemo = nullptr;
    ITextPane* PatternMemo = nullptr;
    ITextPane* LrtDetailsMemo = nullptr;
    ITextPane* AicDetailsMemo = nullptr;
    std::string Title;
    std::string Subtitle;
    std::string DataFileCaption;
    std::string DataFileName;
    std::int32_t DataSource = 0;
    bool LrtAutoCorrect = false;
    std::int32_t RunCount = 0;
    bool StopRequested = false;
    std::int32_t InternalErrorCount = 0;
    std::int32_t ErrorCount = 0;
    std::int32_t WarningCount = 0;
    TGammaTable Gamma{};

    // ---- counts, names and data ----
    std::int32_t ItemCount = 0;
    std::int32_t ObservationCount = 0;
    // k and N of the last run right after its data preparation: the plots read these, since the
    // Martin-Löf test and a simulation change ItemCount and ObservationCount afterwards.
    std::int32_t RunItemCount = 0;
    std::int32_t RunObservationCount = 0;
    std::int32_t GroupSize = 0;
    std::int32_t VariableCount = 0;
    std::int32_t CaseCount = 0;
    std::int32_t CriterionCount = 0;
    std::int32_t MaxIterations = 0;
    CheckedArray<std::string, 1, 70> ItemNames{};
    CheckedArray<std::string, 1, 70> ItemLabels{};
    bool PrintLabels = false;
    TDataMatrix RawData{};
    TDataMatrix Data{};
    TDataMatrix SavedData{};
    CheckedVector<CheckedVector<long double>> DataValues;  // [case 0..CaseCount][variable 0..VariableCount]
    CheckedVector<std::string> VariableNames;                // [0..VariableCount]
    CheckedVector<std::string> VariableLabels;

    // ---- marginals, groups and patterns ----
    CheckedArray<CheckedArray<std::int32_t, 1, 50>, 0, 50> ScoreItemCount{};
    TScoreItemTable ScoreItemProportion{};
    CheckedArray<bool, 1, 5000> Excluded{};
    TRecodeList RecodeToZero{};
    TRecodeList RecodeToOne{};
    TItemSlotIntTable ItemTotal{};
    TItemSlotTable ItemProportion{};
    CheckedArray<TIntSlotTriple, 0, 5000> RawScore{};
    TItemSlotIntTable ScoreFrequency{};
    TItemSlotTable ScoreProportion{};
    TItemSlotTable ScoreCumulative{};
    std::int32_t CmlIterations = 0;
    long double CmlLogLikelihood = 0.0L;
    TObsVector PersonFit{};
    CheckedArray<bool, 1, 5000> InGroup{};
    CheckedArray<std::int32_t, 0, 5000> GroupCode{};
    TPatternTable Patterns{};
    std::int64_t PatternCount = 0;
    std::int64_t PossiblePatterns = 0;
    bool PatternsValid = false;
    bool Annotate = false;

    // ---- method switches ----
    bool PairCorrectionApplied = false;
    bool DoPair = false;
    bool DoUml1 = false;
    bool DoUml2 = false;
    bool DoMinchi = false;
    bool DoCml = false;
    bool DoProx = false;
    bool DoWle = false;
    bool DoRaschModel = false;
    bool DoLca = false;
    bool DoNplm = false;
    bool DoCtt = false;
    CheckedArray<bool, 0, 2> CmlOk{};

    // ---- simulated truth and start values ----
    CheckedArray<CheckedArray<long double, 0, 4>, 0, 50> SimItemParams{};
    CheckedArray<CheckedArray<std::int32_t, 0, 50>, 0, 50> SimItemPosition{};
    TObsVector SimTrueAbility{};
    TObsVector SimTrueSit{};
    CheckedArray<std::int32_t, 0, 50> ConvergenceTrack{};
    TItemVector UmlItemStart{};

    // ---- item estimates ----
    TItemVector ProxSigma{};
    TItemVector ProxSigmaSE{};
    TItemVector ProxDisc{};
    TItemVector1 PairSigma{};
    TItemVector1 PairCorrSigma{};
    TItemVector1 Uml1Sigma{};
    TItemVector1 Uml2Sigma{};
    TItemVector1 MinchiSigma{};
    TItemSlotTable CmlSigma{};
    TItemSlotTable CmlSigmaSE{};
    CheckedArray<TLrtSnapshot, -1, 100> LrtSnapshots{};
    TItemSlotTable CmlEps{};

    // ---- person estimates by raw score ----
    TItemVector UmlScoreStart{};
    TItemVector ProxKsi{};
    TItemVector ProxKsiSE{};
    TItemVector Uml1Ksi{};
    TItemVector Uml2Ksi{};
    TItemVector PairKsi{};
    TItemVector PairCorrKsi{};
    TItemVector MinchiKsi{};
    TItemSlotTable CmlKsi{};
    TItemSlotTable CmlKsiSE{};
    TItemSlotTable WleKsi{};
    TScoreItemTable InformationMatrix{};
    TItemSlotTable CmlItemInformation{};
    TItemSlotTable CmlTestInformation{};

    // ---- tests and model fit ----
    CheckedArray<CheckedArray<long double, 0, 100>, 1, 50> LrtItemZ{};
    std::int32_t CurrentCriterion = 0;
    TSlotTriple CmlLogLikByGroup{};
    long double MmlLogLik = 0.0L;
    std::int32_t MmlParamCount = 0;
    long double SatLogLik = 0.0L;
    std::int32_t SatParamCount = 0;

    // ---- n-parametric logistic models ----
    TItemVector NplmBeta{};
    TItemVector NplmDelta{};
    TItemVector NplmGamma{};
    TObsVector NplmTheta{};
    TItemVector NplmBetaSE{};
    TItemVector NplmDeltaSE{};
    TItemVector NplmGammaSE{};
    TObsVector NplmThetaSE{};
    long double NplmBetaLimit = 0.0L;
    long double NplmGammaLimit = 0.0L;
    long double NplmDeltaLimit = 0.0L;
    long double NplmThetaLimit = 0.0L;
    bool NplmPrintIterations = false;
    std::int32_t NplmOrder = 0;
    // Constant mode: EstimateNPLM writes the constant into every item's element and does not
    // estimate the parameter, whatever its limit holds.
    bool NplmDeltaFixed = false;
    long double NplmDeltaConstant = 1.0L;
    bool NplmGammaFixed = false;
    long double NplmGammaConstant = 0.0L;

    // ---- latent classes ----
    TLcaParameterSet LcaTrue{};
    CheckedArray<TLcaParameterSet, 0, 12> LcaSolutions{};
    CheckedArray<std::int32_t, 0, 5000> LcaTrueClass{};
    std::int32_t LcaTrueClassCount = 0;

    // ---- test statistics, bootstrap and reference samples ----
    long double LrtChiSquare = 0.0L;
    long double SatChiSquare = 0.0L;
    long double MartinLofChiSquare = 0.0L;
    CheckedArray<CheckedArray<long double, 0, 200000>, 0, 10> BootLrtH1{};
    CheckedArray<long double, 0, 200000> BootLrtH0{};
    // The H0 distribution of each test, as BootLrtH1 keeps H1's (BootLrtH0 holds the last test's).
    // Element 0 holds m, elements 1..m the samples; sized by each bootstrap.
    CheckedArray<CheckedVector<long double>, 0, 10> BootLrtH0ByTest{};
    CheckedArray<long double, 0, 200000> McChiSquare{};
    CheckedArray<long double, 0, 3> InfoCriteria{};

    // ---- iteration settings and print switches ----
    long double ConvergenceCriterion = 0.0L;
    long double GammaPrecision = 0.0L;
    bool TraceItems = false;
    bool TracePersons = false;
    bool PrintGamma = false;
    CheckedArray<CheckedArray<long double, 0, 50>, 0, 50> CttCorrelation{};
};
static_assert(decltype(TRMData::BootLrtH0)::High == MaxBootstrapSamples);

// The one analysis record of the program (about 90 MB, on the heap, created once before main).
extern TRMData& AnalysisData;

// The panes bound into the record; a routine that writes to an unbound pane is an internal error.
ITextPane& ListingOf(TRMData& Data);
ITextPane& LogOf(TRMData& Data);

// An error or warning line in the listing, counted in the record.
void ListError(TRMData& Data, const std::string& line);
void ListWarning(TRMData& Data, const std::string& line);

// Resets the results and the analysed matrices at the start of a run and before a file is loaded.
void ClearAnalysisResults(TRMData& Data);

// Turns the raw data of a run into the analysed matrix (rm_prepare.cpp).
bool PrepareData(TRMData& Data, std::int32_t MissingTreatment, long double ReplaceP);

}  // namespace kv
