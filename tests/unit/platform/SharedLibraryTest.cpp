#include "platform/SharedLibrary.h"
#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace satrove;

TEST(SharedLibrary, ReportsTheSystemsReason) {
    SharedLibrary missing;
    EXPECT_FALSE(missing.Open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_NE(missing.Error().find("libnothing"), std::string::npos);
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
}

TEST(SharedLibrary, LooksUpEntryPoints) {
    SharedLibrary libm("libm.so.6");
    ASSERT_TRUE(libm.IsOpen()) << libm.Error();
    auto cosine = libm.Function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm.Symbol("no_such_entry_point"), nullptr);
    EXPECT_FALSE(libm.Error().empty());
}

TEST(IoError, CarriesPathAndReason) {
    const IoError e("/data/out.raw", SystemErrorText(ENOSPC));
    EXPECT_EQ(e.Path(), "/data/out.raw");
    EXPECT_NE(std::string(e.what()).find("/data/out.raw"), std::string::npos);
    EXPECT_FALSE(e.Reason().empty());
}
