// Record set-up shared by the tests of the CML estimation, the person parameters and Q3/Q1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cml_testdata.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_record.h"

namespace kvtest {

#include "oracles/cml_oracle.inc"

// A simulated data set with the values that oracles/cml_oracle.R computed for it: difficulties
// (sum zero) refined to the precision of doubles, beside eRm's and psychotools' own; the
// conditional log-likelihood; ML person parameters by root-finding and by psychotools' personpar;
// WLE by root-finding on Warm's equation (scores 0..k); Q3 as R's cor() of the residuals (k by k).
// Every set has observations with raw score 0 and with raw score k.
struct OracleSet {
    const char* name;
    SimSpec (*simulation)();
    const long double* sigma;
    const long double* sigmaErm;
    const long double* sigmaPsychotools;
    const long double* mlPersonpar;
    long double logLik;
    const long double* ml;
    const long double* wle;
    const long double* q3;
};

inline const std::vector<OracleSet>& OracleSets()
{
    static const std::vector<OracleSet> sets = {
        {"small6", Small6, k_small6_Sigma, k_small6_SigmaErm, k_small6_SigmaPsychotools, k_small6_MlKsiPersonpar,
         k_small6_LogLik, k_small6_MlKsi, k_small6_WleKsi, k_small6_Q3},
        {"mid10", Mid10, k_mid10_Sigma, k_mid10_SigmaErm, k_mid10_SigmaPsychotools, k_mid10_MlKsiPersonpar,
         k_mid10_LogLik, k_mid10_MlKsi, k_mid10_WleKsi, k_mid10_Q3},
        {"wide20", Wide20, k_wide20_Sigma, k_wide20_SigmaErm, k_wide20_SigmaPsychotools, k_wide20_MlKsiPersonpar,
         k_wide20_LogLik, k_wide20_MlKsi, k_wide20_WleKsi, k_wide20_Q3},
    };
    return sets;
}

// A bound record with the options of a default run.
struct CmlFixture : public kv::testing::BoundRecordFixture {
    std::int32_t n = -1;
    std::int32_t iterations = -1;
    long double logL = -1;

    // One string per observation, one '0'/'1' character per item, all in group 0.
    void LoadRows(const std::vector<std::string>& rows)
    {
        Responses r;
        for (const auto& row : rows) {
            std::vector<int> values;
            for (const char c : row) values.push_back(c - '0');
            r.push_back(values);
        }
        LoadResponses(*d, r);
    }

    bool Run(std::int32_t group = 0, std::int32_t code = kv::GammaSummationCode, bool autoCorrect = false)
    {
        return kv::EstimateCML(*d, group, code, autoCorrect, n, iterations, logL);
    }

    const std::vector<std::string>& Lines() const { return lst.Lines(); }
    bool ListingHas(const std::string& line) const
    {
        for (const auto& l : lst.Lines())
            if (l == line) return true;
        return false;
    }
    int ListingContaining(const std::string& part) const
    {
        int count = 0;
        for (const auto& l : lst.Lines())
            if (l.find(part) != std::string::npos) ++count;
        return count;
    }
    static bool EndsWith(const std::string& text, const std::string& suffix)
    {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    int ListingCount(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& l : lst.Lines())
            if (l.rfind(prefix, 0) == 0) ++count;
        return count;
    }
};

}  // namespace kvtest
