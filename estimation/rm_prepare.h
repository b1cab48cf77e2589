// Data preparation: from the raw data of a run (recoded, missing values treated, weights checked)
// to the analysed matrix, with the sample-size lines of the listing.
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// Item indexes of the missing-value treatment list.
inline constexpr std::int32_t MissingByDesign = 0;
inline constexpr std::int32_t MissingDeleteObservation = 1;
inline constexpr std::int32_t MissingReplaceWith0 = 2;
inline constexpr std::int32_t MissingReplaceWith1 = 3;
inline constexpr std::int32_t MissingReplaceRandom = 4;

// Declared with the record: bool PrepareData(TRMData& Data, std::int32_t MissingTreatment,
// long double ReplaceP). True when TRMData.Data and TRMData.ObservationCount are ready; false after
// one error line in the listing (ErrorCount + 1).

}  // namespace kv
