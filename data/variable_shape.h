// The variables of an SPSS data set as the values a run reads under them depend on them: a run
// reads the file of a loaded data set again, and takes its values only while the file still holds
// the variables the data set was loaded with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SPSSData.h"

namespace kv {

struct TVariableShape {
    std::string Name;
    std::int32_t VarType = 0;  // 0 numeric, else the length of its strings
    friend bool operator==(const TVariableShape&, const TVariableShape&) = default;
};

// The variables of a file's dictionary in file order.
std::vector<TVariableShape> VariableShapes(const TSPSSVariableList& variables);

// The first way in which the variables a file holds now differ from those a data set was loaded
// with, in words for the user ("variable 2 is named q2 now instead of i2"); empty when they agree
// in number, order, names and types.
std::string VariableChange(const std::vector<TVariableShape>& loaded, const std::vector<TVariableShape>& now);

}  // namespace kv
