// The tests of this binary read .sav files through the reader program, which is built beside the
// window program rather than beside this binary: point the layer at it once for every test, with
// its sanitizer's reports going where the reads of the tests look for them.
#include <gtest/gtest.h>

#include "spss_test_support.h"
#include "spssio.h"

namespace {

class TReaderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kv::spsstest::SendReaderReportsToFolder();
        kv::spssSetReaderPath(KV_SAV_READER_PATH);
    }
};

[[maybe_unused]] const ::testing::Environment* const ReaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TReaderEnvironment);

}  // namespace
