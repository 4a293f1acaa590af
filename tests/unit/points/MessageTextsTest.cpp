// The list of message texts: filling a text's marks, and the manual's
// tables made from the list.

#include "points/MessageTexts.h"

#include "points/UserMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace satrove {
namespace {

TEST(MessageTexts, FillPutsTheValuesInTheMarksInOrder) {
    constexpr MessageText twoFiles{"T", MessageTable::Run, "Plik <plik> i <plik>.", "", ""};
    EXPECT_EQ(Fill(twoFiles, {"„a”", "„b”"}), "Plik „a” i „b”.");
    // A mark left without a value stays; values beyond the marks are dropped.
    EXPECT_EQ(Fill(twoFiles, {"„a”"}), "Plik „a” i <plik>.");
    EXPECT_EQ(Fill(twoFiles, {"1", "2", "3"}), "Plik 1 i 2.");
    // A value that looks like a mark is never read as one.
    EXPECT_EQ(Fill(twoFiles, {"<x>", "y"}), "Plik <x> i y.");
    EXPECT_EQ(Fill(msg::NoDetailList), "Nie wybrano pliku z pikietami.");
}

// A language file's text for an entry's key carries its values as %1, %2,
// ... or, in the older form of the update offer, the first as %s.
TEST(MessageTexts, ATranslatedTextGetsTheValuesInItsOwnMarks) {
    struct Case {
        const MessageText& message;
        std::string translation; // empty: the language file has none
        std::initializer_list<std::string_view> values;
        std::string expected;
    };
    const Case cases[] = {
        {msg::BadPointLines,
         "",
         {"a.txt", "2", "3, 7"},
         "Plik a.txt: pominięto wiersze, których nie można odczytać jako punktów (liczba wierszy: 2). Numery "
         "wierszy: 3, 7."},
        {msg::BadPointLines,
         "%1: %2 lines skipped (%3), %2 in all",
         {"a.txt", "2", "3, 7"},
         "a.txt: 2 lines skipped (3, 7), 2 in all"},
        {msg::UpdateAvailable, "Version %s is out (%s)", {"2.1"}, "Version 2.1 is out (%s)"},
        {msg::UpToDate, "Up to date.", {}, "Up to date."},
        // An entry without a key is never translated.
        {msg::NoDetailList, "No list.", {}, "Nie wybrano pliku z pikietami."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message.Name) + " / " + c.translation);
        const std::string_view key = c.message.Key;
        const std::string translation = c.translation;
        SetMessageTranslator([&](std::string_view asked, std::string_view polishDefault) {
            return !translation.empty() && asked == key ? translation : std::string(polishDefault);
        });
        EXPECT_EQ(Localized(c.message, c.values), c.expected);
    }
    SetMessageTranslator(nullptr);
}

TEST(MessageTexts, EveryEntryHasANameATextACauseAndARemedy) {
    std::set<std::string_view> names;
    for (const MessageText* message : AllMessageTexts()) {
        SCOPED_TRACE(std::string(message->Name));
        EXPECT_TRUE(names.insert(message->Name).second) << "named twice";
        EXPECT_FALSE(message->Text.empty());
        EXPECT_FALSE(message->Cause.empty());
        EXPECT_FALSE(message->Remedy.empty());
        // Marks are closed, so the manual shows them and Fill finds them.
        std::size_t open = 0, close = 0;
        for (const char c : message->Text) {
            open += c == '<';
            close += c == '>';
        }
        EXPECT_EQ(open, close);
    }
    EXPECT_GT(names.size(), 30u);
}

// The manual's tables hold every entry once, in its own table, with the
// marks and table bars escaped so Markdown shows them as written.
TEST(MessageTexts, TheManualsTablesHoldEveryEntryOnce) {
    const std::string markdown = "\n" + MessageTablesMarkdown();
    for (const MessageTable table : AllMessageTables())
        EXPECT_NE(markdown.find("\n## " + std::string(MessageTableTitle(table)) + "\n"), std::string::npos);
    for (const MessageText* message : AllMessageTexts()) {
        SCOPED_TRACE(std::string(message->Name));
        std::string cell;
        for (const char c : message->Text)
            cell += c == '<'    ? std::string("\\<")
                    : c == '>'  ? std::string("\\>")
                    : c == '\n' ? std::string(" ")
                                : std::string(1, c);
        const std::string row = "| " + cell + " | ";
        const std::size_t at = markdown.find(row);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(markdown.find(row, at + 1), std::string::npos) << "listed twice";
        // Under its own table's heading: the last heading before the row.
        const std::size_t heading = markdown.rfind("\n## ", at);
        const std::string title = "\n## " + std::string(MessageTableTitle(message->Table)) + "\n";
        EXPECT_EQ(markdown.compare(heading, title.size(), title), 0);
    }
}

} // namespace
} // namespace satrove
