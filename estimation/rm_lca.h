// Latent class analysis: the state of one run, the EM engine over the distinct response patterns,
// the ex-post allocation, the listings of a run and the run driver itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rm_record.h"
#include "rm_shared_types.h"

namespace kv {

inline constexpr std::int32_t LcaMaxClasses = 12;
inline constexpr std::int32_t LcaMaxStartSets = 500;

// The class sizes and item probabilities of one solution, the part of a parameter set that the EM
// reads and writes: [g][0] p(g), [g][i] p(i|g).
using TLcaParamTable = CheckedArray<CheckedArray<long double, 0, 50>, 0, 12>;

// The distinct patterns in the compact form the EM loops over: frequency of pattern j and its
// responses, pattern by pattern, items 0-based.
struct TLcaPatternView {
    std::int32_t Patterns = 0;
    std::int32_t Items = 0;
    std::vector<long double> Freq;
    std::vector<unsigned char> Response;  // [j * Items + i - 1]
    // The patterns with a 1 on item i, ascending: Ones[OnesStart[i - 1] .. OnesStart[i] - 1].
    std::vector<std::int32_t> Ones;
    std::vector<std::int32_t> OnesStart;
    // The patterns in the order of their responses (item 1 first) and, at each place s of that
    // order, how many leading responses pattern Sorted[s] shares with the pattern before it and
    // with the one after it (0 at the ends).
    std::vector<std::int32_t> Sorted;
    std::vector<std::int32_t> SharedBefore;
    std::vector<std::int32_t> SharedAfter;
};

// The tables of IterateEm. A thread that runs the EM several times can keep one and hand it to
// each run: the runs then neither allocate nor clear their tables anew (about 2 MB at 5000
// patterns and 12 classes).
struct TLcaEmWork {
    std::vector<long double> Cells;
    std::vector<double> CellPairs;
    std::vector<long double> Partial;
    std::vector<long double> Products;
    std::vector<double> ProductPairs;
    std::vector<long double> Probability;
};

// Everything one latent class run shares between its routines. RunLCA owns one per call; the
// routines below read and write it. The working set is on the heap (about 1.6 MB); the matrix is
// the caller's, which must outlive the run.
struct TLcaRun {
    TLcaRun(TRMData& data, const TDataMatrix& matrix, const TLcaParameterSet& reference);

    TRMData& Data;
    std::int32_t Classes = 0;            // G, already limited to 12
    std::int32_t AllocationTarget = -1;  // -1: modal classes go to TRMData.GroupCode
    std::int32_t StartSets = 0;
    long double Criterion = 0.0001L;
    TLcaOptions Options{};
    std::int32_t ParamCount = 0;  // G (k + 1) - 1

    const TDataMatrix* Matrix;                // the analysed matrix of the call, read only
    std::unique_ptr<TLcaParameterSet> Work;   // the working set

    CheckedArray<std::int32_t, 0, 500> StartSeed{};
    CheckedArray<long double, 0, 500> StartLogLik{};
    std::int32_t BestStartSet = 0;
    CheckedArray<std::int32_t, 0, 12> ClassCount{};
    CheckedArray<long double, 0, 12> PmaxSum{};

    // Built from TRMData.Patterns on first use by the EM.
    std::shared_ptr<const TLcaPatternView> Patterns;
};

// True when every pattern has a frequency of at least 1 and only 0/1 responses: the fit
// statistics are defined only for such tables.
bool LcaPatternsUsable(const TRMData& Data);

std::shared_ptr<const TLcaPatternView> MakeLcaPatternView(const TRMData& Data);

// Seeds the program's generator with Seed and draws p(1) and every p(i|g) uniformly from
// [0.2, 0.8]; the other class sizes share the rest equally. Leaves the generator where the draws
// left it.
void DrawStartingValues(TLcaRun& Run, std::int32_t Seed);

// The same draws from a private copy of the generator, for the starting sets that run in parallel;
// Seed is left at the state the draws reached.
void DrawStartingValuesFrom(std::uint32_t& Seed, std::int32_t Classes, std::int32_t Items, TLcaParamTable& Param);

// EM from the working set's parameters, at most MaxIterations iterations, then the fit statistics
// and residuals of the patterns. False when an arithmetic failure (or an empty class) stopped it;
// the working set then holds what the failure left and no statistics.
bool RunEmIterations(TLcaRun& Run, std::int32_t MaxIterations);

// Where an EM run can be taken up again: the parameters at the start of iteration Iteration and
// the number of trace lines written before it. A run that is given one records it at the start of
// each of its iterations up to Upto, so that it ends at the start of iteration min(Upto, last).
struct TLcaResumePoint {
    std::int32_t Upto = 0;
    std::int32_t Iteration = 0;
    std::size_t TraceLines = 0;
    TLcaParamTable Param{};
};

// The iterations alone on a bare parameter table: what each starting set needs. Iterations and
// LogLik receive what RunEmIterations leaves in the working set; trace lines go to Trace when it
// is given, and the pattern probabilities of the last E-step to PatternProbability. A run resumed
// at FirstIteration from the parameters that an earlier run had at the start of that iteration
// goes on exactly as that run went; Resume, when given, is recorded as described above. Work, when
// given, lends the run its tables; the results do not depend on what it held before.
bool IterateEm(const TLcaPatternView& Patterns, std::int32_t Classes, long double N, long double Criterion,
               std::int32_t MaxIterations, TLcaParamTable& Param, std::int32_t& Iterations, long double& LogLik,
               std::vector<std::string>* Trace, std::vector<long double>* PatternProbability,
               std::int32_t FirstIteration = 1, TLcaResumePoint* Resume = nullptr, TLcaEmWork* Work = nullptr);

// RunEmIterations taken up at the resume point of an earlier run from the same starting values,
// whose trace lines before that point are Trace: the same working set, statistics and lines as
// RunEmIterations(Run, MaxIterations) from those starting values, without repeating the iterations
// before the point. Resume must have been recorded with Upto = MaxIterations.
bool ResumeEmIterations(TLcaRun& Run, std::int32_t MaxIterations, const TLcaResumePoint& Resume,
                        const std::vector<std::string>& Trace);

// Posterior class probabilities, modal class and pmax of every observation of the matrix copy;
// returns the log-likelihood, or the missing marker (with an error line) after a failure.
long double AllocateExPost(TLcaRun& Run);

// The result listing of a run: estimates in layout 1 (classes as columns) or 2 (classes as rows),
// the entropy annotation and the goodness-of-fit blocks selected by option bytes 0 to 3.
void ListLcaResults(TLcaRun& Run, std::int32_t Layout, std::int32_t StartSet);

// One line on the working set and starting set StartSet (0 = the final solution).
void ListStartingSet(TLcaRun& Run, std::int32_t StartSet);
std::string StartingSetLine(const TLcaRun& Run, std::int32_t StartSet);

// The posterior class probabilities of every observation.
void ListPatternAllocation(TLcaRun& Run);

// One latent class analysis for Classes classes (see the header comment above). Returns true on
// success, with Result the fitted set; on every early stop Result keeps what the caller passed
// except Param[0][0], which becomes the missing marker, and false is returned. Threads: worker
// threads for the starting sets, 0 for the machine's cores; the output does not depend on it.
bool RunLCA(TRMData& Data, const TDataMatrix& Matrix, std::int32_t AllocationTarget, std::int32_t Classes,
            std::int32_t StartSets, std::int32_t StartIterations, std::int32_t Layout, std::int32_t MaxIterations,
            long double Criterion, const TLcaParameterSet& Reference, TLcaOptions Options, TLcaParameterSet& Result,
            std::int32_t Threads = 0);

}  // namespace kv
