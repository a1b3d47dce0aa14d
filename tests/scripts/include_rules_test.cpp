// The include-rule script on a small tree of its own: each wrong include fails it and is named,
// each allowed one passes; and the real tree passes.
#include "tests/engine/session_support.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using session_test::TempFolder;
using testsupport::ProgramResult;
using testsupport::RunProgram;

// The tests hand a folder to the Python rule script and judge it by exit status and error text:
// first the source tree itself, then small trees holding one file each, built from a table of
// path, include line and verdict. The script comes from the source tree even when the folder it
// checks is a temporary one.
const std::string kScript = std::string(TESS_SOURCE_DIR) + "/scripts/check_includes.py";

ProgramResult CheckTree(const std::string& root) { return RunProgram({"python3", kScript, root}); }

}  // namespace

TEST(IncludeRules, TheTreePasses)
{
    const ProgramResult r = CheckTree(TESS_SOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.err;
    // Status 0 is not enough: a message printed on a passing run fails this test too.
    EXPECT_EQ(r.err, "");
}

TEST(IncludeRules, EachWrongIncludeFailsAndIsNamed)
{
    struct Case {
        const char* file;
        const char* line;
        bool passes;
    };
    // The verdict depends on the including file's folder as well as the header: engine/pdfconv.h
    // passes from app/core but fails from imaging and newfolder. A header named without its
    // folder, such as pdfconv.h, fails even inside engine.
    const Case cases[] = {
        {"engine/session.cpp", "#include \"engine/pdfconv.h\"", true},
        {"engine/session.cpp", "#include \"imaging/ximage.h\"", true},
        {"engine/session.cpp", "#include \"platform/core/paths.h\"", true},
        {"engine/session.cpp", "#include \"app/core/conversion_job.h\"", false},
        {"engine/session.cpp", "#include \"platform/gui/desktop.h\"", false},
        {"engine/session.cpp", "#include <QString>", false},
        {"engine/session.cpp", "#include \"pdfconv.h\"", false},
        {"imaging/codec.cpp", "#include \"engine/pdfconv.h\"", false},
        {"platform/core/paths.cpp", "#include \"imaging/ximage.h\"", false},
        {"platform/core/paths.cpp", "#include <QtCore/QDir>", false},
        {"platform/gui/theme.cpp", "#include <QStyle>", true},
        {"controls/button.cpp", "#include \"platform/gui/theme.h\"", true},
        {"controls/button.cpp", "#include \"app/gui/main_dialog.h\"", false},
        {"app/core/job.cpp", "#include \"engine/pdfconv.h\"", true},
        {"app/core/job.cpp", "#include \"engine/conversion_session.h\"", false},
        {"app/gui/page.cpp", "#include \"controls/button.h\"", true},
        {"tools/pdfconv.cpp", "#include \"engine/conversion_session.h\"", true},
        {"tools/pdfconv.cpp", "#include \"app/core/job.h\"", false},
        {"newfolder/thing.cpp", "#include \"engine/pdfconv.h\"", false},
        {"tests/engine/any_test.cpp", "#include \"app/gui/main_dialog.h\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        // A new folder for each case keeps an earlier wrong include out of the next verdict.
        const TempFolder root;
        const std::filesystem::path file = std::filesystem::path(root.Path()) / c.file;
        std::filesystem::create_directories(file.parent_path());
        // The include under test is the third line, which is the 3 looked for in the error text,
        // as in "imaging/codec.cpp:3:". The temporary stream closes at the end of the statement,
        // so the script reads a complete file.
        std::ofstream(file) << "// a file\n#include <string>\n" << c.line << "\n";
        const ProgramResult r = CheckTree(root.Path());
        EXPECT_EQ(r.status, c.passes ? 0 : 1) << r.err;
        if (!c.passes) {
            EXPECT_NE(r.err.find(std::string(c.file) + ":3:"), std::string::npos) << r.err;
        }
    }
}
