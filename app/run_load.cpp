// Loading the selected items, split criteria and weight of the loaded data set into the raw
// matrix of the analysis record, from the record's data store or again from the SPSS file.
#include <QComboBox>
#include <QListWidget>

#include <filesystem>
#include <limits>

#include "mainform.h"
#include "rm_format.h"
#include "variable_shape.h"

namespace kv {

namespace {

constexpr std::int32_t SourceSpss = 1;
constexpr std::int32_t MaxCriteria = 20;

// The data-set variables (0-based) of the taken entries of a check list: enabled and checked,
// at most limit of them; a further one is reported and not taken.
std::vector<std::int32_t> TakenEntries(TRMData& Data, const QListWidget* list, std::int32_t limit, const char* what)
{
    std::vector<std::int32_t> taken;
    const std::int32_t entries = std::min(list->count(), Data.VariableCount);
    for (std::int32_t v = 0; v < entries; ++v) {
        const QListWidgetItem* item = list->item(v);
        if (!IsItemEnabled(item) || !IsItemChecked(item)) continue;
        if (static_cast<std::int32_t>(taken.size()) == limit) {
            ListWarning(Data, "   ** WARNING: Only " + IntText(limit) + " " + what + " can be analyzed.");
            break;
        }
        taken.push_back(v);
    }
    return taken;
}

struct TSelection {
    std::vector<std::int32_t> Items;
    std::vector<std::int32_t> Criteria;
    std::int32_t Weight = 0;  // the data-set variable (1-based) of the weight; 0 for none
};

// Where column c of the raw matrix comes from: its data-set variable (0-based), c = 1..k+c.
std::vector<std::int32_t> ColumnVariables(const TSelection& s)
{
    std::vector<std::int32_t> columns = s.Items;
    columns.insert(columns.end(), s.Criteria.begin(), s.Criteria.end());
    return columns;
}

// Counts, names, labels and row 0 of the raw matrix for the selection.
void SetColumns(TRMData& Data, const TSelection& s, const std::vector<std::string>& names,
                const std::vector<std::string>& labels)
{
    const auto k = static_cast<std::int32_t>(s.Items.size());
    Data.ItemCount = k;
    Data.CriterionCount = static_cast<std::int32_t>(s.Criteria.size());
    const std::vector<std::int32_t> columns = ColumnVariables(s);
    for (std::int32_t c = 1; c <= static_cast<std::int32_t>(columns.size()); ++c) {
        const auto v = static_cast<std::size_t>(columns[static_cast<std::size_t>(c - 1)]);
        Data.ItemNames[c] = v < names.size() ? names[v] : std::string();
        Data.ItemLabels[c] = v < labels.size() ? labels[v] : std::string();
        Data.RawData[0][c] = c <= k ? c : c - k;
    }
}

}  // namespace

bool TMainForm::LoadAnalysisData(std::int32_t Source)
{
    TRMData& d = *data_;
    const bool store = Source == SourceText || (Source >= FirstSimulatedSource && Source <= LastSimulatedSource);
    if (Source != SourceSpss && !store) {
        ListError(d, "   *** ERROR: Unknown data source code: " + IntText(Source));
        return false;
    }
    d.ItemCount = 0;
    d.CriterionCount = 0;
    TSelection selection;
    selection.Items = TakenEntries(d, C<QListWidget>("usevarlist"), MaxItems, "variables");
    selection.Criteria = TakenEntries(d, C<QListWidget>("LRCritList"), MaxCriteria, "criteria");
    selection.Weight = std::max(0, C<QComboBox>("wghtvarbox")->currentIndex());
    const std::vector<std::int32_t> columns = ColumnVariables(selection);
    const std::int32_t cases = d.CaseCount;

    if (store) {
        std::vector<std::string> names;
        std::vector<std::string> labels;
        for (std::int64_t v = 1; v < d.VariableNames.Size(); ++v) names.push_back(d.VariableNames[v]);
        for (std::int64_t v = 1; v < d.VariableLabels.Size(); ++v) labels.push_back(d.VariableLabels[v]);
        SetColumns(d, selection, names, labels);
        for (std::int32_t c = 1; c <= cases; ++c) {
            const CheckedVector<long double>& values = d.DataValues[c];
            TDataRow& row = d.RawData[c];
            for (std::size_t j = 0; j < columns.size(); ++j)
                row[static_cast<std::int64_t>(j) + 1] = values[columns[j] + 1];
            row[0] = selection.Weight >= 1 ? values[selection.Weight] : 1.0L;
        }
        return true;
    }

    // An SPSS source is read again from its file at every run, every taken column at once as
    // whole columns of numbers (the component serves a file unchanged since its last read from
    // that read). The file must still be the one that was loaded: saved again with its variables
    // in another order, other variables or fewer cases, it would fill the matrix with values of the
    // wrong variables or cases while the window shows the loaded ones. New values under the same
    // variables are the data set's own.
    TSPSSDataFile& file = SPSSData;
    const auto failed = [&](const std::string& cause) {
        file.Abandon();
        ListError(d, "Error reading " + file.FileName);
        if (!cause.empty()) ListingOf(d).Append("   " + cause);
        return false;
    };
    try {
        file.Mode = fmOpenRead;
        file.Open();
        if (const std::string change = VariableChange(LoadedSpssVariables, VariableShapes(file.Variables)); !change.empty())
            return failed("The file has changed since it was loaded: " + change + ". Please load it again.");
        if (const std::int32_t held = file.RecordCount(); held < cases)
            return failed("The file holds fewer cases than when it was loaded: " + IntText(held) + " instead of "
                          + IntText(cases) + ". Please load it again.");
        std::vector<std::string> names;
        std::vector<std::string> labels;
        for (std::int32_t v = 0; v < file.Variables.Count(); ++v) {
            names.push_back(file.Variables[v].Name);
            labels.push_back(file.Variables[v].VarLabel);
        }
        SetColumns(d, selection, names, labels);
        std::vector<std::int32_t> read = columns;
        if (selection.Weight >= 1) read.push_back(selection.Weight - 1);
        const std::vector<double> values = file.ReadNumericColumns(read, cases);
        file.Close();
        const double systemMissing = std::numeric_limits<double>::lowest();
        const auto n = static_cast<std::size_t>(cases);
        const auto valueAt = [&](std::size_t column, std::int32_t c) {
            const double value = values[column * n + static_cast<std::size_t>(c - 1)];
            return value == systemMissing ? MissingValue : static_cast<long double>(value);
        };
        for (std::int32_t c = 1; c <= cases; ++c) {
            TDataRow& row = d.RawData[c];
            for (std::size_t j = 0; j < columns.size(); ++j) row[static_cast<std::int64_t>(j) + 1] = valueAt(j, c);
            row[0] = selection.Weight >= 1 ? valueAt(columns.size(), c) : 1.0L;
        }
    } catch (const ERunError&) {
        file.Abandon();
        throw;
    } catch (const std::exception& e) {
        std::error_code unreachable;
        if (!std::filesystem::exists(file.FileName, unreachable) && !unreachable)
            return failed("The file is no longer there: it has been moved or deleted since it was loaded.");
        return failed(ReadFailureReason(file, e));
    }
    return true;
}

}  // namespace kv
