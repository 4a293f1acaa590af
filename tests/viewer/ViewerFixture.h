#pragma once
// The surroundings of a viewer window in the widget tests: its own settings
// file beside a program in a temporary folder, files written there, and
// opening one of them.

#include "viewer/ViewerWindow.h"

#include "appcore/AppIni.h"

#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace satrove::test {

class ViewerFixture : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(FDir.File("bin"));
        WriteFile(FDir.File("bin/epokar.ini"), "");
        SetProgramPath(FDir.File("bin/epokar"));
    }
    void TearDown() override { SetProgramPath({}); }

    // Writes a file in the temporary folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = FDir.File(name);
        WriteFile(path, text);
        return path;
    }

    // Opens a file and waits for the book.
    static void Open(TViewerWindow& window, const std::string& path) {
        QSignalSpy opened(&window, &TViewerWindow::BookOpened);
        window.OpenFile(QString::fromStdString(path));
        ASSERT_TRUE(opened.wait(20000)) << path;
        ASSERT_TRUE(window.Book());
    }

    TempDir FDir;
};

} // namespace satrove::test
