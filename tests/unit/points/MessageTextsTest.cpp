// The list of message texts: filling a text's marks, and the manual's
// tables made from the list.

#include "points/MessageTexts.h"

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
    for (const MessageTable table : {MessageTable::Run, MessageTable::CoordinateSystem, MessageTable::Window})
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
