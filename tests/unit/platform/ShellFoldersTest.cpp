/*
 * Checks how folder and key-file paths are derived from environment variables, the program's own
 * location or an explicit prefix, and how a value is read from a key file by section and key.
 * Variables are changed through a scoped guard, which puts the earlier state back when its block
 * ends, so one case does not colour the next. Cases that touch the disk build up a temporary
 * folder step by step: the same question is asked before and after a file is written, so their
 * statements depend on their order.
 */
#include "platform/ShellFolders.h"
#include "platform/KeyStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace satrove;

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // A null `value` removes the variable for the scope, which is how a case reaches the fallback
    // for an unset one.
    ScopedEnv(const char* name, const char* value) : FName(name) {
        // The old text is copied before the change, because setenv() may invalidate what getenv()
        // returned.
        if (const char* old = std::getenv(name))
            FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* FName;
    // No value means the variable was unset before, which is not the same as set to an empty text.
    std::optional<std::string> FOld;
};

} // namespace

TEST(ShellFolders, UserFoldersFollowXdgThenHome) {
    ScopedEnv home("HOME", "/home/geodeta");
    {
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), "/home/geodeta/.config");
        EXPECT_EQ(GetShellFolder(CSIDL_LOCAL_APPDATA), "/home/geodeta/.local/share");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/srv/cfg/");
        // A relative path counts as unset, so the result is again built from HOME; the trailing
        // slash of the other variable is dropped.
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), "/srv/cfg");
        EXPECT_EQ(GetShellFolder(CSIDL_LOCAL_APPDATA), "/home/geodeta/.local/share");
    }
}

TEST(ShellFolders, CommonDataSitsBesideTheProgramFolder) {
    // The tests run from build/bin, so common data is build/share.
    const std::filesystem::path exe = ExecutableFolder();
    // Stops the case here, since the paths expected below are derived from this folder's parent.
    ASSERT_EQ(exe.filename(), "bin");
    EXPECT_EQ(GetShellFolder(CSIDL_COMMON_APPDATA), (exe.parent_path() / "share").string());
    EXPECT_EQ(InstallPrefix(), exe.parent_path().string());
    EXPECT_EQ(GetShellFolder(CSIDL_COMMON_APPDATA, "/opt/satrove"), "/opt/satrove/share");
    {
        ScopedEnv programs("SATROVE_PROGRAMS_DIR", nullptr);
        // The prefix's trailing slash must not be doubled in the result.
        EXPECT_EQ(GetShellFolder(CSIDL_PROGRAM_FILES, "/opt/satrove/"), "/opt/satrove/lib/satrove/programs");
    }
    EXPECT_EQ(GetShellFolder(9999), "");
}

// The manual beside the program (the build tree, a portable installation)
// wins; an installed program finds it in <prefix>/share/doc/satrove.
TEST(ShellFolders, TheProgramsDocumentBesideItElseInTheDocumentationFolder) {
    const test::TempDir dir;
    const std::string name = "Satrove_instrukcja.pdf";
    std::filesystem::create_directories(dir.Path() / "bin");
    std::filesystem::create_directories(dir.Path() / "tool");
    // Neither place holds the document yet, and the program file itself is never created: the
    // answer comes from the path alone.
    EXPECT_EQ(ProgramDocumentPath(dir.File("bin/satrove"), name), dir.File("share/doc/satrove/" + name));
    // A program outside a "bin" folder has no installation around it.
    EXPECT_EQ(ProgramDocumentPath(dir.File("tool/satrove"), name), dir.File("tool/" + name));
    test::WriteFile(dir.File("bin/" + name), "%PDF");
    EXPECT_EQ(ProgramDocumentPath(dir.File("bin/satrove"), name), dir.File("bin/" + name));
}

TEST(ShellFolders, TempFolderEndsWithSeparator) {
    // However many slashes the variable ends with, one remains.
    ScopedEnv tmp("TMPDIR", "/var/tmp//");
    EXPECT_EQ(TempFolder(), "/var/tmp/");
}

TEST(KeyStore, ReadsValuesIgnoringCaseAndMissingFile) {
    test::TempDir dir;
    const std::string keys = dir.File("keys.ini");
    EXPECT_FALSE(ReadUserKey(keys, "Software/Terravik/Punktor", "path"));
    // The first section holds a decoy `path`. The wanted header differs in case and uses
    // backslashes, and the spaces around key and value must go.
    test::WriteFile(keys, "; comment\r\n[Other]\r\npath=/wrong\r\n"
                          "[SoftWare\\Terravik\\Punktor]\r\n  Path = /opt/punktor \r\n");
    EXPECT_EQ(ReadUserKey(keys, "Software/Terravik/Punktor", "path").value_or(""), "/opt/punktor");
    EXPECT_FALSE(ReadUserKey(keys, "Software/Terravik/Punktor", "missing"));
    EXPECT_FALSE(ReadUserKey("", "Software/Terravik/Punktor", "path"));
}

// The user's own key file is in the user's configuration folder.
TEST(KeyStore, UsersFileIsInTheConfigurationFolder) {
    test::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
    EXPECT_EQ(UserKeyFilePath(), dir.File("Terravik/keys.ini"));
    EXPECT_FALSE(ReadUserKey("Software/Terravik/Punktor", "path"));
    std::filesystem::create_directories(dir.File("Terravik"));
    test::WriteFile(UserKeyFilePath(), "[Software/Terravik/Punktor]\r\npath=/opt/punktor\r\n");
    EXPECT_EQ(ReadUserKey("Software/Terravik/Punktor", "path").value_or(""), "/opt/punktor");
}

// Key files as editors save them: what is read from each.
TEST(KeyStore, TheInstallationsKeyFileIsInItsPrivateLibraryFolder) {
    EXPECT_EQ(InstallationKeyFilePath("/usr"), "/usr/lib/satrove/keys.ini");
    EXPECT_EQ(InstallationKeyFilePath("/opt/satrove/"), "/opt/satrove/lib/satrove/keys.ini");
    // No prefix gives no path, instead of one starting at the root.
    EXPECT_EQ(InstallationKeyFilePath(""), "");
    EXPECT_EQ(InstallationKeyFilePath(), InstallPrefix() + "/lib/satrove/keys.ini");
}

TEST(KeyStore, ByteOrderMarkAndQuotedValues) {
    test::TempDir dir;
    const std::string keys = dir.File("keys.ini");
    const struct {
        // A std::string with an explicit length, because the last row contains NUL bytes: 80 bytes
        // for 40 two-byte characters.
        std::string content;
        const char* path;
    } files[] = {
        {"\xEF\xBB\xBF[Software/Terravik/Punktor]\r\npath=/opt/punktor\r\n", "/opt/punktor"},
        {"[Software/Terravik/Punktor]\npath=\"/opt/moje programy/punktor \"\n", "/opt/moje programy/punktor "},
        {"\xEF\xBB\xBF[Software/Terravik/Punktor]\r\npath = '/opt/punktor'\r\n", "/opt/punktor"},
        {"[Software/Terravik/Punktor]\npath=\"/opt/punktor\n", "\"/opt/punktor"},
        {"[Software/Terravik/Punktor]\npath=\"\"\n", ""},
        // Values come as UTF-8 whatever the file's encoding.
        {"[Software/Terravik/Punktor]\r\npath=/opt/P\xD3\xA3NOC\r\n", "/opt/PÓŁNOC"},
        {"[Software/Terravik/Punktor]\r\npath=/opt/\xB3\xF3"
         "d\x9F\r\n",
         "/opt/łódź"},
        {"[Software/Terravik/Punktor]\r\npath=/opt/łódź²\r\n", "/opt/łódź²"},
        {std::string("[\0S\0o\0f\0t\0w\0a\0r\0e\0/\0T\0e\0r\0r\0a\0v\0i\0k\0/\0P\0u\0n\0k\0t\0o\0r\0]\0\n\0"
                     "p\0a\0t\0h\0=\0/\0o\0p\0t\0/\0\x42\x01\n\0",
                     80),
         "/opt/ł"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.content);
        test::WriteFile(keys, f.content);
        EXPECT_EQ(ReadUserKey(keys, "Software/Terravik/Punktor", "path").value_or("<none>"), f.path);
    }
}
