// Simulated data sets with known true parameters: the ability draw, the four generators (purely
// random responses, Rasch model, latent classes, Guttman scale with guessing and laziness), the
// proposals of item parameters and the texts that name the simulated variables.
//
// Every draw comes from the program's one generator in a fixed order, so that a set repeats from
// the same seed. A generator builds the whole set aside and stores it in the record only when it
// is complete: a fault on the way leaves the record as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rm_record.h"

namespace kv {

// Data-source codes of simulated sets.
inline constexpr std::int32_t SourceRandom = 30;
inline constexpr std::int32_t SourceRasch = 31;
inline constexpr std::int32_t SourceClasses = 32;
inline constexpr std::int32_t SourceGuttmanPending = 34;

// Bounds of the generators. The Rasch model and the Guttman scale keep their item parameters in
// tables of 50 rows; the latent-class proposal leaves one variable of 50 for the true class.
inline constexpr std::int32_t MaxSimCases = 5000;
inline constexpr std::int32_t MaxSimItems = 50;
inline constexpr std::int32_t MaxLcaDefineItems = 49;
inline constexpr std::int32_t MaxLcaItems = 50;
inline constexpr std::int32_t MaxLcaClasses = 12;
// Purely random responses are not analysed beyond 50 items; the cap keeps the grid to a size the
// window can show.
inline constexpr std::int32_t MaxRandomItems = 200;
// The two safety observations answer items 1, 2, k-1 and k in fixed patterns.
inline constexpr std::int32_t MinSafetyItems = 3;
inline constexpr long double SafetyHigh = 99.0L;
inline constexpr long double SafetyLow = -99.0L;

// The entries of the ability list.
enum TAbilityShape : std::int32_t {
    ShapeNormal = 0,
    ShapeUniform = 1,
    ShapeSkewed = 2,
    ShapeUShaped = 3,
    ShapeConstant = 4
};

struct TAbilitySettings {
    std::int32_t Shape = ShapeNormal;
    long double P1 = 0.0L;
    long double P2 = 1.0L;
    bool Safety = false;  // cases N-1 and N become the two safety observations
};

// One ability of the shape. "U-shaped" spreads [p1, p2] into k+1 bins of equal width whose
// weights are (j - k/2)^2, j = 0..k; the one uniform U picks the bin through the cumulated
// weights and its place inside the bin by where U falls between the bin's cumulated bounds, so
// the density is a U-shaped step function over [p1, p2). Other shapes ignore k.
long double DrawAbility(std::int32_t shape, long double p1, long double p2, std::int32_t k);

// The group of case v among n generated cases in g consecutive blocks: the smallest integer not
// below v g / n; 0 without groups.
std::int32_t PositionGroup(std::int32_t v, std::int32_t groups, std::int32_t n);

struct TRaschItem {
    long double Sigma = 0.0L;  // location
    long double Delta = 1.0L;  // discrimination
    long double Gamma = 0.0L;  // lower asymptote
    long double Dif = 0.0L;    // DIF effect
    std::int32_t Mode = 0;     // DIF mode 1..3, others none
};

struct TRaschSimSettings {
    std::int32_t Cases = 0;
    std::vector<TRaschItem> Items;  // item i at [i-1]
    bool SpecialDiscrimination = false;
    bool PositionEffects = false;
    std::int32_t Groups = 0;                          // G, with position effects only
    std::vector<std::vector<std::int32_t>> Positions;  // [g-1][i-1]: the position 1..50 of item i
    std::vector<long double> Effects;                  // [p-1]: the effect at position p = 1..k
    TAbilitySettings Ability;
};

struct TGuttmanItem {
    long double Location = 0.0L;
    long double Guessing = 0.0L;
    long double Laziness = 0.0L;
};

struct TGuttmanSimSettings {
    std::int32_t Cases = 0;
    std::vector<TGuttmanItem> Items;
    TAbilitySettings Ability;
};

struct TLcaSimSettings {
    std::int32_t Cases = 0;
    std::int32_t Items = 0;
    std::int32_t Classes = 0;
    // [g-1][0] the size of class g, [g-1][i] its probability of a 1 on item i.
    std::vector<std::vector<long double>> Table;
};

// The generators. Each fills the record's data store (values, names, labels, counts, data-source
// code) and its true parameters. The settings must have passed the window's checks: the counts
// within their bounds, guessing and laziness within [0, 1], the positions within 1..50, and the
// safety observations with at least MinSafetyItems items.
void SimulateRandom(TRMData& Data, std::int32_t Cases, std::int32_t Items);
void SimulateRasch(TRMData& Data, const TRaschSimSettings& Settings);
void SimulateGuttman(TRMData& Data, const TGuttmanSimSettings& Settings);
void SimulateClasses(TRMData& Data, const TLcaSimSettings& Settings);

// True when class sizes read back from 3-decimal texts sum to 1 within their rounding, so that the
// last class takes every draw up to 1 instead of leaving a sliver of cases without a class.
bool SizesSumToOne(const std::vector<std::vector<long double>>& Table);

// ---- proposals of the DEFINE buttons ----

enum TLocationRule : std::int32_t { LocationsRandom = 0, LocationsEquidistant = 1, LocationsZero = 2 };

// k locations: "Random" draws k integers below range x 200 (rounded, at least 1) and centres them
// in hundredths; "Equidistant" runs from -range to +range (k >= 2); "All 0".
std::vector<long double> ProposeLocations(std::int32_t rule, std::int32_t k, long double range);

// The position of item i in group g of the proposed cyclic order: group 1 in item order, every
// further group one position later.
std::int32_t ProposedPosition(std::int32_t group, std::int32_t item, std::int32_t k);

// The latent-class table [g-1][r] of a proposal: equal sizes and 0.5 throughout, or a drawn first
// size, the rest shared equally, and drawn probabilities, class by class.
std::vector<std::vector<long double>> ProposeLcaTable(std::int32_t k, std::int32_t classes, bool allEqual);

// ---- names and texts ----

// Model codes, as the simulation page's tag gives them.
enum TSimModel : std::int32_t { SimNone = 0, SimRasch = 1, SimClasses = 2, SimGllamm = 3, SimGuttman = 4 };

// The entry of a simulated variable in the selection lists.
std::string SimListEntry(std::int32_t model, const std::string& name, const std::string& label);

}  // namespace kv
