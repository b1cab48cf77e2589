/*
 * Keeps the one QApplication of the test binary and reads files and folders back for checking.
 * App() creates the application on first use through a googletest environment, which destroys it
 * after the last test.
 */
#include "app_test_support.h"

#include <QFile>

namespace kv::test {

namespace {

class TApplicationEnvironment : public ::testing::Environment {
public:
    // Ends the application before static objects are destroyed, when Qt could no longer shut down
    // in order.
    void TearDown() override { app_.reset(); }
    QApplication& Get()
    {
        if (app_ == nullptr) app_ = std::make_unique<QApplication>(argc_, argv_);
        return *app_;
    }

private:
    // QApplication keeps references to these arguments, so they are members declared before app_
    // and outlive it.
    int argc_ = 1;
    char name_[13] = "kv_app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// object.
TApplicationEnvironment* const Environment =
    static_cast<TApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new TApplicationEnvironment));

}  // namespace

QApplication& App() { return Environment->Get(); }

std::string EditionName(const ::testing::TestParamInfo<std::int32_t>& edition)
{
    return edition.param == 0 ? "Developer" : "Standard";
}

std::string FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file and an empty one give the same result.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::vector<std::string> FolderEntries(const QString& folder)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

}  // namespace kv::test

// Fontconfig keeps its configuration until the process ends, and so does D-Bus, which the X11
// platform of the display tests connects to.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
