// Data sets and record set-up shared by the tests of the pairwise, minimum chi-square, UML and
// PROX estimations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record_fixture.h"
#include "rm_format.h"
#include "rm_marginals.h"

namespace kv::testing {

// 80 observations, 6 items, simulated from the Rasch model (oracles/rasch_fixture.py): no zero
// cell in the pair counts, no perfect scorer, two observations with score 0.
inline const std::vector<std::string>& FixtureRows()
{
    static const std::vector<std::string> rows = {
        "110000", "001100", "111000", "000000", "011100", "111110", "100100", "100000", "100000", "010010",
        "000000", "110000", "110001", "110110", "010000", "011110", "010000", "110100", "011100", "101000",
        "111110", "100000", "110100", "111110", "111000", "100100", "001100", "111011", "100000", "111010",
        "101000", "110000", "101000", "101110", "111100", "100100", "111010", "000100", "110110", "111110",
        "111100", "110000", "110011", "100000", "101000", "101010", "011111", "100010", "100110", "011010",
        "110100", "011000", "111000", "111000", "111110", "100110", "111100", "001000", "111100", "110111",
        "101011", "110001", "111000", "101000", "111000", "111010", "010001", "001010", "111100", "100000",
        "110000", "100110", "100110", "111100", "100000", "111100", "001000", "111100", "111000", "111100"};
    return rows;
}

// n observations on k items drawn from the Rasch model: difficulties evenly spread over
// -1.5..1.5, abilities uniform over -2..2. The draws come from a sequence of the program's form
// with its own state, so that the program's generator is left alone.
inline std::vector<std::string> SimulatedRows(int k, int n, std::uint32_t seed)
{
    auto uniform = [&seed]() {
        seed = seed * 134775813u + 1u;
        return static_cast<long double>(seed) / 4294967296.0L;
    };
    std::vector<std::string> rows;
    for (int v = 0; v < n; ++v) {
        const long double ksi = -2.0L + 4.0L * uniform();
        std::string row;
        for (int i = 0; i < k; ++i) {
            const long double sigma = -1.5L + 3.0L * i / (k - 1);
            row += uniform() < 1.0L / (1.0L + std::exp(sigma - ksi)) ? '1' : '0';
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows with one row added times over.
inline std::vector<std::string> WithRows(std::vector<std::string> rows, const std::string& row, int times)
{
    for (int t = 0; t < times; ++t) rows.push_back(row);
    return rows;
}

// The bound record with the iteration limits of a default run.
struct RecordFixture : public BoundRecordFixture {
    void SetUp() override
    {
        BoundRecordFixture::SetUp();
        d->MaxIterations = 750;
        d->ConvergenceCriterion = 0.00001L;
    }

    // One string per observation, one character per item: '0' and '1' are answers, '.' is the
    // missing marker, any other digit is that value. Counts the marginals of slot 0.
    void Load(const std::vector<std::string>& rows)
    {
        const auto k = static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size());
        const auto n = static_cast<std::int32_t>(rows.size());
        d->ItemCount = k;
        d->ObservationCount = n;
        d->Data[0][0] = k;
        for (std::int32_t j = 1; j <= k; ++j) {
            d->Data[0][j] = n;
            d->ItemNames[j] = "I" + FormatInt(0, j);
            d->ItemLabels[j] = "item " + FormatInt(0, j);
        }
        for (std::int32_t v = 1; v <= n; ++v) {
            const std::string& row = rows[static_cast<std::size_t>(v - 1)];
            ASSERT_EQ(row.size(), static_cast<std::size_t>(k));
            for (std::int32_t i = 1; i <= k; ++i) {
                const char c = row[static_cast<std::size_t>(i - 1)];
                d->Data[v][i] = (c == '.') ? MissingValue : static_cast<long double>(c - '0');
            }
            d->GroupCode[v] = 0;
        }
        ComputeMarginals(*d, 0);
    }
};

}  // namespace kv::testing
