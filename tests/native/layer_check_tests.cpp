// The layer check (scripts/include-graph.sh --check) run on a copy of the
// sources with one include added: it refuses every include that runs up a
// layer, of folders or of the files of a layered folder, names the line,
// and lets the includes down the stack pass.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;

// One include to add to the copy, and the verdict the check must give on it.
struct AddedInclude {
    const char* what;
    const char* file;  // below src/; made when it does not exist
    const char* header;
    // True when the include is allowed: the check must then exit with 0, otherwise with 1.
    bool kept;
    const char* named;  // what the check's output must hold
};

const AddedInclude Cases[] = {
    {"a dialog reaching back into the mode that runs it", "app/context_items_dialog.cpp", "app/setup_mode.h", false,
     "src/app/context_items_dialog.cpp:"},
    {"the setup dialog reaching back into the mode", "app/setup_dialog.cpp", "app/setup_mode.h", false,
     "src/app/setup_dialog.cpp:"},
    {"the controls including a dialog", "app/dialog_controls.h", "app/completion_dialog.h", false,
     "src/app/dialog_controls.h:"},
    {"a dialog including another of its layer", "app/completion_dialog.cpp", "app/setup_dialog.h", false,
     "includes app/setup_dialog.h"},
    {"the mode including what only the entry point uses", "app/setup_mode.cpp", "app/single_instance.h", false,
     "src/app/setup_mode.cpp:"},
    {"a file of app/ placed in no layer", "app/new_part.cpp", "app/dialog_controls.h", false,
     "src/app/new_part.cpp: a file of app/ not in its layers"},
    {"a folder including one above it", "support/text.cpp", "app/app_state.h", false, "src/support/text.cpp:"},
    {"the mode including a dialog below the one it runs", "app/setup_mode.cpp", "app/context_items_dialog.h", true,
     "layers: kept"},
    {"a dialog including the process-wide state", "app/context_items_dialog.cpp", "app/app_state.h", true,
     "layers: kept"},
};

// The copy's check output and exit status.
struct CheckRun {
    int status;
    std::string output;
};

class LayerCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's copy; whatever an earlier process with that id left is removed first.
        root = fs::temp_directory_path() / ("layer-check-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scripts");
        fs::path source(MOLVANE_SOURCE_DIR);
        fs::copy(source / "src", root / "src", fs::copy_options::recursive);
        // The script and its layer list go into scripts/ beside src/, the same layout as in the
        // real tree.
        for (const char* name : {"include-graph.sh", "include-layers.txt"})
            fs::copy_file(source / "scripts" / name, root / "scripts" / name);
    }
    void TearDown() override { fs::remove_all(root); }

    CheckRun Check()
    {
        fs::path out = root / "check.out";
        // The single quotes keep a path with blanks in one piece. The error stream is redirected
        // after the output, so both end up in check.out.
        std::string command = "bash '" + (root / "scripts/include-graph.sh").string() + "' --check >'" +
                              out.string() + "' 2>&1";
        int raw = std::system(command.c_str());
        // -1 stands for a shell that did not exit normally; it matches neither 0 nor 1, so such a
        // run cannot pass for a verdict.
        CheckRun run = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, wt::source_scan::Read(out)};
        return run;
    }

    fs::path root;
};

// The baseline for the rows below: if the unchanged sources already broke the layers, a refusal
// there would not show that the added include caused it.
TEST_F(LayerCheck, TheSourcesAsTheyAreKeepTheLayers)
{
    CheckRun run = Check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("layers: kept"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("within app/:"), std::string::npos) << run.output;
}

// All rows share one copy of the sources, so each undoes its change before the next. The checks
// are EXPECT and not ASSERT, as leaving early would skip that.
TEST_F(LayerCheck, AnIncludeUpTheStackIsNamedAndOneDownItPasses)
{
    for (const AddedInclude& added : Cases) {
        SCOPED_TRACE(added.what);
        fs::path file = root / "src" / added.file;
        bool existed = fs::exists(file);
        std::string before = existed ? wt::source_scan::Read(file) : std::string();
        {
            // The leading line break puts the include on its own line even if the file does not
            // end with one. The unnamed stream is closed at the end of the statement, before the
            // check reads the file.
            std::ofstream(file, std::ios::app) << "\n#include \"" << added.header << "\"\n";
        }
        CheckRun run = Check();
        EXPECT_EQ(run.status, added.kept ? 0 : 1) << run.output;
        EXPECT_NE(run.output.find(added.named), std::string::npos) << run.output;
        if (!added.kept)
            EXPECT_NE(run.output.find("layers: broken"), std::string::npos) << run.output;
        // A file made for the row is deleted, not emptied: app/new_part.cpp belongs to no layer
        // and would make the later rows that expect "layers: kept" fail.
        if (existed)
            std::ofstream(file, std::ios::trunc) << before;
        else
            fs::remove(file);
    }
}

}  // namespace
