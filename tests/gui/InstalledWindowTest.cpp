// The window over an installation made by the Debian package: the grids, the
// RAW viewer and the help document it finds there. Run by
// scripts/test-package.sh with SATROVE_INSTALLED_PREFIX naming the prefix of
// the installation (/usr); skipped in the ordinary test run.

#include "app/MainWindow.h"
#include "app/TFilenameEdit.h"
#include "appcore/AppIni.h"
#include "appcore/ExecuteFile.h"

#include "MainWindowControls.h"
#include "RecordingShell.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

TEST(InstalledWindow, FindsItsGridsManualAndViewer) {
    const char* prefixValue = std::getenv("SATROVE_INSTALLED_PREFIX");
    if (!prefixValue || !*prefixValue)
        GTEST_SKIP() << "SATROVE_INSTALLED_PREFIX names no installation";
    const std::string prefix = prefixValue;

    // A user of the installation with empty folders of their own.
    test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    unsetenv("SATROVE_PROGRAMS_DIR");
    SetProgramPath(prefix + "/bin/satrove");
    test::RecordingShell shell;
    const std::vector<ExecuteRequest>& requests = shell.requests;
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> grids;
    for (const auto& entry : fs::directory_iterator(prefix + "/share/Halvane/Grids"))
        if (entry.path().extension() == ".gsf")
            grids.push_back(entry.path().stem().string());
    std::string viewer;
    const fs::path programs = prefix + "/lib/satrove/programs/Halvane";
    if (fs::is_directory(programs))
        for (const auto& entry : fs::directory_iterator(programs))
            if (fs::is_regular_file(entry.path() / "Epokar"))
                viewer = (entry.path() / "Epokar").string();
    // The manual in the installation's documentation folder, nothing beside the program.
    const std::string manual = prefix + "/share/doc/satrove/Satrove_instrukcja.pdf";
    EXPECT_FALSE(fs::exists(prefix + "/bin/Satrove_instrukcja.pdf"));

    {
        TPomirakmainFrm window(nullptr, {shell.Action(), prefix});
        const test::MainWindowControls ui(window);
        window.show();

        std::vector<std::string> listed;
        for (int i = 0; i < ui.ComboBoxGrid->count(); ++i)
            listed.push_back(ui.ComboBoxGrid->itemText(i).toStdString());
        std::sort(grids.begin(), grids.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(listed, grids);
        // The official model is the default when it is installed.
        const auto official = std::find_if(grids.begin(), grids.end(),
                                           [](const std::string& name) { return name.rfind("PL-geoid-2021", 0) == 0; });
        if (official != grids.end()) {
            EXPECT_EQ(ui.ComboBoxGrid->currentText().toStdString(), *official);
        }

        if (!viewer.empty()) {
            EXPECT_TRUE(ui.CheckBoxOpenRawAfterGenerate->isChecked());
            EXPECT_EQ(ui.EditRawSoftwarePath->FileName().toStdString(), viewer);
        }

        EXPECT_TRUE(fs::is_regular_file(manual));
        ui.Pomoc2->trigger();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].file, manual);
        window.close();
    }

    SetProgramPath({});
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace satrove
