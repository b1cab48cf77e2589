// The tests of this binary read .sav files through the reader program, which is built beside the
// window program rather than beside this binary: point the layer at it once for every test.
#include <gtest/gtest.h>

#include "spssio.h"

namespace {

class TReaderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kv::spssSetReaderPath(KV_SAV_READER_PATH); }
};

[[maybe_unused]] const ::testing::Environment* const ReaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TReaderEnvironment);

}  // namespace
