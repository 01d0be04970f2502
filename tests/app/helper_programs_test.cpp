// Where the program finds its helpers: installed in libexec, or beside it in a build tree.

#include "start/helper_programs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace moxilo::app {
namespace {

struct HelperFile {
    // Relative paths are joined to the temporary prefix when the file is created and when the
    // result is checked.
    QString path;  // under the prefix
    bool executable;
};

struct LookupCase {
    std::string name;
    std::vector<HelperFile> files;
    QString found;  // under the prefix
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const LookupCase& lookup, std::ostream* out) {
    *out << lookup.name;
}

class HelperLookupTest : public ::testing::TestWithParam<LookupCase> {};

const QString kInstalled = QStringLiteral("libexec/moxilo/moxilo-demo-site");
const QString kBeside = QStringLiteral("bin/moxilo-demo-site");

TEST_P(HelperLookupTest, FindsTheFirstExecutable) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("libexec/moxilo")));
    // Each listed file is created empty with owner read and write, plus owner execute when it is
    // flagged executable.
    for (const HelperFile& helper : GetParam().files) {
        QFile file(prefix.filePath(helper.path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        ASSERT_TRUE(file.setPermissions(helper.executable ? owner | QFile::ExeOwner : owner));
    }
    // The search starts from prefix/bin and looks in ../libexec/moxilo; the table expects the
    // installed place first, then the program beside bin, skipping files that are not executable.
    EXPECT_EQ(findHelperProgram(prefix.filePath(QStringLiteral("bin")), u"../libexec/moxilo",
                                u"moxilo-demo-site"),
              prefix.filePath(GetParam().found));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HelperLookupTest,
    ::testing::Values(
        LookupCase{"installed", {{kInstalled, true}}, kInstalled},
        LookupCase{"build_tree", {{kBeside, true}}, kBeside},
        LookupCase{"installed_first", {{kInstalled, true}, {kBeside, true}}, kInstalled},
        LookupCase{"not_executable_passed_over", {{kInstalled, false}, {kBeside, true}}, kBeside},
        // Nothing to start: the failure names the installed place.
        LookupCase{"none", {}, kInstalled}),
    [](const ::testing::TestParamInfo<LookupCase>& param) { return param.param.name; });

}  // namespace
}  // namespace moxilo::app
