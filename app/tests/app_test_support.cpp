#include "app_test_support.h"

namespace kv::test {

namespace {

class TApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app_.reset(); }
    QApplication& Get()
    {
        if (app_ == nullptr) app_ = std::make_unique<QApplication>(argc_, argv_);
        return *app_;
    }

private:
    int argc_ = 1;
    char name_[13] = "kv_app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

TApplicationEnvironment* const Environment =
    static_cast<TApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new TApplicationEnvironment));

}  // namespace

QApplication& App() { return Environment->Get(); }

}  // namespace kv::test

// Fontconfig keeps its configuration until the process ends; so does D-Bus under an X display.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
