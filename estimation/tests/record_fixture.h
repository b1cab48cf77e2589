// The record set-up every estimation test starts from.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kv_text.h"
#include "rm_record.h"

namespace kv::testing {

// The missing value under a short name, for tables of cases.
inline constexpr long double M = MissingValue;

// A cleared record with a listing and a log bound to it.
struct BoundRecordFixture : public ::testing::Test {
    std::unique_ptr<TRMData> d = std::make_unique<TRMData>();
    MemoryTextPane lst;
    MemoryTextPane log;

    void SetUp() override
    {
        ClearAnalysisResults(*d);
        d->ListingMemo = &lst;
        d->LogMemo = &log;
    }
};

}  // namespace kv::testing
