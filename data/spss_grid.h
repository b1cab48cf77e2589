// Saving a name-headed grid as an SPSS system file: row 0 names the variables, every further row
// is one case of numbers.
#pragma once

#include <functional>
#include <string>

#include "SPSSData.h"
#include "kv_text.h"

namespace kv {

// Shows a message to the user; the window supplies a message box.
using TShowMessage = std::function<void(const std::string& message)>;

// A letter a-z first (either case), then letters and digits only.
bool IsValidVariableName(const std::string& name);

// Writes every column of the grid (from column 1 when withColumn0 is false) as a numeric F8.2
// variable named by its row-0 text and every further row as a case, through spssData. A cell that
// is no number is written as missing. True when the file was written. An invalid name is shown
// through showMessage; any other failure is silent. Either way the target file stays as it was.
bool SaveGridAsSav(TSPSSDataFile& spssData, const IGrid& grid, bool withColumn0,
                   const std::string& fileName, const TShowMessage& showMessage);

}  // namespace kv
