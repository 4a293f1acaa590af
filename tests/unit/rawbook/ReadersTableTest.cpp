// Small files, a few bytes each, through the readers that decide a file's
// encoding and report what they drop: point lists through the import
// bridge (read in the calling thread alone and in parts, with the same
// result) and field books through the viewer's reader. Each case gives what
// is read and what the user is told.

#include "rawbook/RawBook.h"

#include "platform/AnsiText.h"
#include "points/ImportBridge.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"
#include "points/UserMessages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace satrove {
namespace {

// Writes a row's bytes to a temporary file, runs the reader the row asks for, and flattens the
// outcome into two strings, what was read and what was reported, which must equal the row's own.
// Cases() supplies the rows: kRawHead and Occupation() build the field books, Rejected() and
// Replaced() the expected warnings. Those warnings carry "%f" until the test knows the path and
// fills it in with Replace(). A point list is imported twice with different thread settings, and a
// field book is parsed a second time from memory, so the two ways of reading are held to one
// result.
enum class Reader { PointList, RawBook };

// UTF-8 text (characters of the basic plane) as UTF-16 without a mark.
std::string Utf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        std::size_t length = 1;
        // The larger lead byte must be tested first, since 0xE0 and above also pass the 0xC0 test.
        // "Ł" is C5 81: the lead gives 5, and (5 << 6) | 1 is 0x141. The text has to end on a
        // whole character, because the continuation bytes are read without a bounds check.
        if (b >= 0xE0) {
            c = b & 0x0F;
            length = 3;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// The import bridge's warnings, with "%f" for the file's path.
std::string Rejected(const std::string& count, const std::string& lines) {
    // The texts are compared whole with what the bridge reports, so wording, punctuation and the
    // quotes in Replaced() must match it exactly.
    return "Plik %f: pominięto wiersze, których nie można odczytać jako punktów (liczba wierszy: " + count +
           "). Numery wierszy: " + lines + ".";
}
std::string Replaced(const std::string& count, const std::string& lines) {
    return "Plik %f: znaki, których nie ma w kodowaniu Windows-1250, zapisano jako „?” (liczba wierszy: " + count +
           "). Numery wierszy: " + lines + ".";
}

const std::string kRawHead = "JB,NMpomiar,DT07-15-21\r\n"
                             "CS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n"
                             "JB,DT07-15-21\r\n"
                             "BP,PN1187,LA52.1500647084933,LN20.5959209456794,HT145.849,SG0\r\n"
                             "AH,DCROVER,MA1.8000\r\n";

// One occupation of the field book at a time of day.
std::string Occupation(const std::string& time, const std::string& number, const std::string& rest) {
    // The caller supplies the height, the code and the line ending in "rest", so a case can cut
    // the file there: "EL112.9" with nothing after it ends the book inside a number.
    return "EP,TM" + time +
           ",LA52.1459999973370,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\n"
           "GQ,DCROVER,SV12,PD1.600,NE5\r\n"
           "GS,PN" +
           number + ",N 5790715.062,E 7500000.004," + rest;
}

struct Case {
    const char* name;
    Reader reader;
    std::string bytes;
    // Point list: "number code" of every point; field book: "job: number
    // code height" of every occupation.
    std::string read;
    // Point list: the warnings; field book: "line: reason" of every problem.
    std::string reported;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The characters ² and Ø do not exist in Windows-1250 and come back as "?" with a warning. The
// bytes D3 A3 are "ÓŁ" in Windows-1250 but also a well-formed UTF-8 pair (U+04E3), so validity as
// UTF-8 alone cannot settle the encoding. A header as the first line is dropped silently, while a
// quoted point in the same place is reported.
std::vector<Case> Cases() {
    return {
        {"squared metres in a UTF-8 list", Reader::PointList,
         "łódź1 5712345.10 6543210.20 101.5 DZIAŁKA\r\n2 5712346 6543211 100 5m²\r\n", "łódź1 DZIAŁKA; 2 5m?",
         Replaced("1", "2")},
        {"a diameter in a UTF-8 list", Reader::PointList,
         "1 5712345 6543210 100 RURAØ50\r\nżółw 5712346 6543211 100 ŁUK\r\n", "1 RURA?50; żółw ŁUK",
         Replaced("1", "1")},
        {"Windows-1250 letters that also form UTF-8", Reader::PointList, "1 5712345 6543210 100 P\xD3\xA3\r\n", "1 PÓŁ",
         ""},
        {"UTF-16 little-endian without a mark", Reader::PointList,
         Utf16("Nr X Y H Kod\r\n1 5712345 6543210 100 ŁĄKA\r\n", false), "1 ŁĄKA", ""},
        {"UTF-16 big-endian without a mark", Reader::PointList,
         Utf16("1 5712345 6543210 100 ŁĄKA\r\n2 5712346 6543211 100 Ø\r\n", true), "1 ŁĄKA; 2 ?", Replaced("1", "2")},
        {"a quoted point as the first line", Reader::PointList,
         "\"1 5712345 6543210 100 KOD\"\r\n2 5712346 6543211 100 KOD\r\n", "2 KOD", Rejected("1", "1")},
        {"a header as the first line", Reader::PointList, "Nr X Y H Kod\r\n2 5712346 6543211 100 KOD\r\n", "2 KOD", ""},
        {"a field book cut in its last number", Reader::RawBook,
         kRawHead + Occupation("08:14:00", "101", "EL112.353,--sl\r\n") + Occupation("08:17:35", "102", "EL112.9"),
         "pomiar: 101 sl 112.353; 102  112.900", "11: ostatni wiersz bez znaku końca wiersza: plik mógł zostać ucięty"},
        {"a field book cut between CR and LF", Reader::RawBook,
         kRawHead + Occupation("08:14:00", "101", "EL112.353,--sl\r"), "pomiar: 101 sl 112.353", ""},
        {"a time going backwards within a day", Reader::RawBook,
         kRawHead + Occupation("08:17:35", "101", "EL112.353,--sl\r\n") +
             Occupation("08:14:00", "102", "EL112.907,--sl\r\n"),
         "pomiar: 101 sl 112.353; 102 sl 112.907",
         "11: rekord GS: czas 08:14:00 wcześniejszy niż czas poprzedniego pomiaru tego dnia (08:17:35)"},
        {"a field book re-saved as UTF-8", Reader::RawBook,
         "JB,NMłódź,DT07-15-21\r\n" + kRawHead.substr(kRawHead.find('\n') + 1) +
             Occupation("08:14:00", "101", "EL112.353,--słup\r\n"),
         "łódź: 101 słup 112.353", ""},
        {"a Windows-1250 field book whose letters also form UTF-8", Reader::RawBook,
         "JB,NMP\xD3\xA3NOC,DT07-15-21\r\n" + kRawHead.substr(kRawHead.find('\n') + 1) +
             Occupation("08:14:00", "101", "EL112.353,--sl\r\n"),
         "PÓŁNOC: 101 sl 112.353", ""},
    };
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // sought text is not replaced again. The sought text must not be empty: it would be found at
    // every position and the loop would not end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class ReadersTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReadersTable, ReadsAndReports) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.File("plik.txt");
    test::WriteFile(path, c.bytes);
    if (c.reader == Reader::PointList) {
        // 1 reads in the calling thread alone and 0 in parts. Table and messages are created anew
        // in each pass, so nothing from the first can hide a difference in the second.
        for (const int threads : {1, 0}) {
            SCOPED_TRACE(threads == 1 ? "one thread" : "in parts");
            RecordingMessages messages;
            ScopedMessages scoped(messages);
            TGeoTable table;
            table.SetGeoTableType(TGeoTableType::gttMemory);
            table.SetActive(true);
            ImportSetup setup;
            setup.KeyFile = dir.File("keys.ini");
            setup.Threads = threads;
            // Rejected lines or replaced characters do not make the import fail: the rows that
            // expect warnings must return true here as well.
            ASSERT_TRUE(table.ImportFile(path, setup));
            std::string read;
            for (const TGeoPointGNSS& p : table.PointList)
                read += (read.empty() ? "" : "; ") + p.name + " " + p.code;
            EXPECT_EQ(read, c.read);
            std::string reported;
            for (const RecordingMessages::Entry& e : messages.entries) {
                EXPECT_EQ(e.kind, MessageKind::Warning);
                reported += (reported.empty() ? "" : "\n") + e.text;
            }
            // A row without warnings expects an empty string, so an unexpected message fails it
            // too.
            EXPECT_EQ(reported, Replace(c.reported, "%f", path));
        }
        return;
    }
    TRawBook book;
    ASSERT_TRUE(ReadRawBook(path, book));
    std::string read = book.JobName + ":";
    for (const RawOccupation& o : book.Occupations) {
        // The colon after the job name marks the first occupation; later ones follow a height,
        // which ends in a digit. An empty code leaves two spaces, as in "102  112.900".
        read += (read.back() == ':' ? " " : "; ") + o.Number + " " + o.Code + " " + FormatFixed(3, o.H);
    }
    EXPECT_EQ(read, c.read);
    std::string reported;
    for (const RawProblem& p : book.Problems)
        reported += (reported.empty() ? "" : "\n") + std::to_string(p.Line) + ": " + p.Reason;
    EXPECT_EQ(reported, c.reported);
    // Read in memory, the same book.
    TRawBook inMemory;
    // Parsing the bytes directly must agree with reading the file on the job name and on the
    // numbers of occupations and problems.
    ParseRawBook(c.bytes, inMemory);
    EXPECT_EQ(inMemory.JobName, book.JobName);
    EXPECT_EQ(inMemory.Occupations.size(), book.Occupations.size());
    EXPECT_EQ(inMemory.ProblemCount, book.ProblemCount);
}

INSTANTIATE_TEST_SUITE_P(SmallFiles, ReadersTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold just letters, digits and underscores, so
                             // "UTF-16 little-endian" becomes "UTF_16_little_endian". Two case
                             // names must not become equal this way.
                             std::string name;
                             // The cast in the loop matters because isalnum is undefined for a
                             // negative char.
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
} // namespace satrove
