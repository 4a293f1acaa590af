/*
 * Checks the wrapper that loads a shared library at run time and looks up functions in it.
 * Failures come back as false or null with a text in Error(), not as exceptions. The C maths
 * library already mapped into the process serves as a real library, and tests that need it are
 * skipped when it cannot be found. A last test covers the IoError type.
 */
#include "platform/SharedLibrary.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace satrove;

TEST(SharedLibrary, ReportsTheSystemsReason) {
    SharedLibrary missing;
    EXPECT_FALSE(missing.Open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_NE(missing.Error().find("libnothing"), std::string::npos);
    // Looking up a name with nothing open must give null.
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
}

TEST(SharedLibrary, LooksUpEntryPoints) {
    const std::string path = test::LoadedLibmPath();
    if (path.empty())
        GTEST_SKIP() << "libm is not mapped into the test";
    SharedLibrary libm(path);
    ASSERT_TRUE(libm.IsOpen()) << libm.Error();
    // The caller supplies the signature; nothing checks it against the library.
    auto cosine = libm.Function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm.Symbol("no_such_entry_point"), nullptr);
    EXPECT_FALSE(libm.Error().empty());
}

// The system would look for these in the working folder or along its
// library path: only an absolute path is loaded.
TEST(SharedLibrary, RefusesAnythingButAnAbsolutePath) {
    const std::string libm = test::LoadedLibmPath();
    if (libm.empty())
        GTEST_SKIP() << "libm is not mapped into the test";
    test::TempDir dir;
    // The copy makes the relative names below point to a loadable file, so a refusal can only come
    // from the form of the path.
    std::filesystem::copy_file(libm, dir.File("libcopy.so"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    for (const std::string& path : std::vector<std::string>{
             "libcopy.so", "./libcopy.so", "../" + dir.Path().filename().string() + "/libcopy.so", "libm.so.6", ""}) {
        SharedLibrary library;
        EXPECT_FALSE(library.Open(path)) << path;
        EXPECT_FALSE(library.IsOpen()) << path;
        EXPECT_NE(library.Error().find("bezwzględn"), std::string::npos) << library.Error();
    }
    SharedLibrary absolute;
    EXPECT_TRUE(absolute.Open(dir.File("libcopy.so"))) << absolute.Error();
    // The working folder belongs to the whole process and must be restored before `dir` goes. The
    // checks above are EXPECT, not ASSERT, so a failed one cannot skip this line.
    std::filesystem::current_path(previous);
}

TEST(IoError, CarriesPathAndReason) {
    const IoError e("/data/out.raw", SystemErrorText(ENOSPC));
    EXPECT_EQ(e.Path(), "/data/out.raw");
    EXPECT_NE(std::string(e.what()).find("/data/out.raw"), std::string::npos);
    EXPECT_FALSE(e.Reason().empty());
}
