/*
 * Checks how the text of an update file becomes an offer shown to the user. ParseUpdateInfo splits
 * the text into version, address and description, Version() turns the version text into a number,
 * CompareVersions sets such a number against the program's own, and UpdateOfferText words the
 * question. Two table-driven tests cover the addresses: which of them count as web pages, and how
 * a configured base address is completed before the file names are appended to it. The tests work
 * on literals and share no state, so their order does not matter.
 */
#include "appcore/UpdateInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace satrove {
namespace {

// The three texts end their lines with CR LF, LF and a bare CR, and the last two stop without a
// final line end. A fourth line, "czwarta", must not leak into the description.
TEST(UpdateInfoTest, ReadsTheFirstThreeLinesWhateverTheLineEnds) {
    for (const char* content :
         {"2021.1\r\nhttps://a.example/nowa\r\nOpis\r\nczwarta\r\n", "2021.1\nhttps://a.example/nowa\nOpis\nczwarta",
          "2021.1\rhttps://a.example/nowa\rOpis"}) {
        const UpdateInfo info = ParseUpdateInfo(content);
        EXPECT_EQ(info.VersionText, "2021.1");
        EXPECT_EQ(info.Address, "https://a.example/nowa");
        EXPECT_EQ(info.Description, "Opis");
        EXPECT_DOUBLE_EQ(info.Version(), 2021.1);
    }
}

// The number 0.0 stands for a version that could not be read; CompareVersions then sorts it below
// a real one.
TEST(UpdateInfoTest, MissingLinesReadAsEmptyAndAnEmptyFileIsVersionZero) {
    const UpdateInfo one = ParseUpdateInfo("2022\r\n");
    EXPECT_EQ(one.VersionText, "2022");
    EXPECT_EQ(one.Address, "");
    EXPECT_EQ(one.Description, "");

    const UpdateInfo empty = ParseUpdateInfo("");
    EXPECT_EQ(empty.VersionText, "");
    EXPECT_EQ(empty.Version(), 0.0);
}

// VersionText is trimmed but keeps the comma for display, while Version() takes the comma as a
// decimal point: "  2021,50 " gives the text "2021,50" and the number 2021.5. Words before the
// number are skipped, and a text without digits reads as 0.0.
TEST(UpdateInfoTest, VersionIsWrittenAsInTheFileButReadTolerantly) {
    const UpdateInfo comma = ParseUpdateInfo("  2021,50 \r\n");
    EXPECT_EQ(comma.VersionText, "2021,50");
    EXPECT_DOUBLE_EQ(comma.Version(), 2021.5);
    EXPECT_DOUBLE_EQ(ParseUpdateInfo("wersja 2023.2\r\n").Version(), 2023.2);
    EXPECT_EQ(ParseUpdateInfo("brak\r\n").Version(), 0.0);
}

TEST(UpdateInfoTest, DescriptionBreaksLinesAtEveryMarkAndComesInUtf8) {
    // "Poprawki:#13- siatka geoidy#13- zaj\xeacia" in Windows-1250.
    const UpdateInfo info = ParseUpdateInfo("2022\r\nhttp://x.example\r\nPoprawki:#13- siatka geoidy#13- zaj\xea"
                                            "cia\r\n");
    EXPECT_EQ(info.Description, "Poprawki:\n- siatka geoidy\n- zajęcia");
}

TEST(UpdateInfoTest, ComparesTheOfferedVersionWithTheOwn) {
    EXPECT_EQ(CompareVersions(2021.0, 2021.0), TVersionVerdict::vvUpToDate);
    // An offered version below the own one, 2020.9 against 2021.0, gets its own verdict and is not
    // called up to date.
    EXPECT_EQ(CompareVersions(2020.9, 2021.0), TVersionVerdict::vvUnpublished);
    EXPECT_EQ(CompareVersions(0.0, 2021.0), TVersionVerdict::vvUnpublished);
    EXPECT_EQ(CompareVersions(2021.01, 2021.0), TVersionVerdict::vvUpdateAvailable);
}

TEST(UpdateInfoTest, OfferShowsTheVersionAsWrittenAndTheDescriptionAfterAnEmptyLine) {
    UpdateInfo info;
    info.VersionText = "2022,1";
    // The percent signs must come out unchanged, so the description may not be used as a format
    // string.
    info.Description = "Nowe:\n- 100% szybciej %s";
    EXPECT_EQ(UpdateOfferText(info), "Jest dostępna aktualizacja programu do wersji 2022,1\n\n"
                                     "Nowe:\n- 100% szybciej %s\n\n"
                                     "Czy chcesz dowiedzieć się więcej?");
    // Without a description its paragraph goes together with its blank line, leaving one blank
    // line before the question.
    info.Description.clear();
    EXPECT_EQ(UpdateOfferText(info),
              "Jest dostępna aktualizacja programu do wersji 2022,1\n\nCzy chcesz dowiedzieć się więcej?");
}

struct AddressCase {
    const char* address;
    bool web;
    friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }
};

class WebAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, OnlyHttpAndHttpsPagesCount) { EXPECT_EQ(IsWebAddress(GetParam().address), GetParam().web); }

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    testing::Values(AddressCase{"https://www.halvane.example/nowosci", true}, AddressCase{"http://host.example", true},
                    AddressCase{"HTTPS://Host.Example/a?b=c", true}, AddressCase{"http://127.0.0.1:8080/x", true},
                    AddressCase{"file:///etc/passwd", false}, AddressCase{"/usr/bin/xterm", false},
                    AddressCase{"C:\\Windows\\system32\\cmd.exe", false}, AddressCase{"javascript:alert(1)", false},
                    AddressCase{"mailto:a@b.example", false}, AddressCase{"ftp://host.example/f", false},
                    AddressCase{"smb://host/share", false}, AddressCase{"httpx://host.example", false},
                    AddressCase{"http://", false}, AddressCase{"https:///etc/passwd", false},
                    AddressCase{"https://a.example/b c", false}, AddressCase{"https://a.example/\n--help", false},
                    AddressCase{" https://a.example", false}, AddressCase{"", false}));

struct BaseCase {
    const char* configured;
    const char* expected;
    friend void PrintTo(const BaseCase& c, std::ostream* os) { *os << '"' << c.configured << '"'; }
};

class BaseAddressTest : public testing::TestWithParam<BaseCase> {};

TEST_P(BaseAddressTest, GetsASecureSchemeAndAFinalSlash) {
    EXPECT_EQ(NormalizeUpdateBaseAddress(GetParam().configured, "https://default.example/download/upd/"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Configured, BaseAddressTest,
    testing::Values(BaseCase{"", "https://default.example/download/upd/"},
                    BaseCase{"   ", "https://default.example/download/upd/"},
                    BaseCase{"www.halvane.example/download/upd/", "https://www.halvane.example/download/upd/"},
                    // A host whose name begins like a scheme still gets one.
                    BaseCase{"httpd.example/upd", "https://httpd.example/upd/"},
                    BaseCase{"http://127.0.0.1:8080/download/upd/", "http://127.0.0.1:8080/download/upd/"},
                    BaseCase{" https://h.example/u ", "https://h.example/u/"}));

TEST(UpdateInfoTest, TriesTheGeneralFileThenThePolishOne) {
    const auto addresses = UpdateInfoAddresses("https://h.example/download/upd/", "pikometr1");
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0], "https://h.example/download/upd/pikometr1.upd");
    EXPECT_EQ(addresses[1], "https://h.example/download/upd/pikometr1.Polski.upd");
}

} // namespace
} // namespace satrove
