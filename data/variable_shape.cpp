/*
 * Takes the name and type of each variable out of a dictionary, so that two such lists can be
 * compared without it, and words the first difference found.
 */
#include "variable_shape.h"

#include "rm_format.h"

namespace kv {

namespace {

std::string TypeWords(std::int32_t varType)
{
    return varType == 0 ? "numeric" : "a string variable of " + IntText(varType) + " characters";
}

std::string TypeChange(std::int32_t now, std::int32_t loaded)
{
    // Two string types differ only in length: 12 now and 8 at loading give "holds strings of 12
    // characters now instead of 8". A change between numeric and string goes through TypeWords.
    if (now != 0 && loaded != 0)
        return "holds strings of " + IntText(now) + " characters now instead of " + IntText(loaded);
    return "is " + TypeWords(now) + " now instead of " + TypeWords(loaded);
}

}  // namespace

std::vector<TVariableShape> VariableShapes(const TSPSSVariableList& variables)
{
    std::vector<TVariableShape> shapes;
    for (std::int32_t i = 0; i < variables.Count(); ++i) shapes.push_back({variables[i].Name, variables[i].VarType});
    return shapes;
}

std::string VariableChange(const std::vector<TVariableShape>& loaded, const std::vector<TVariableShape>& now)
{
    // The sizes are settled first, since the loop reads now at every position of loaded.
    if (now.size() != loaded.size())
        return "it holds " + IntText(static_cast<std::int64_t>(now.size())) + " variables now instead of "
               + IntText(static_cast<std::int64_t>(loaded.size()));
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const std::string variable = "variable " + IntText(static_cast<std::int64_t>(i + 1));
        if (now[i].Name != loaded[i].Name)
            return variable + " is named " + now[i].Name + " now instead of " + loaded[i].Name;
        if (now[i].VarType != loaded[i].VarType)
            return variable + " (" + now[i].Name + ") " + TypeChange(now[i].VarType, loaded[i].VarType);
    }
    return {};
}

}  // namespace kv
