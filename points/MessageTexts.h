#pragma once
// The texts of the messages the programs show, in one place: the list in
// MessageTexts.inc. Each entry gives the text, the table of the user
// manual's chapter "Komunikaty programu" it is listed in, and the cause and
// the remedy the manual gives beside it. The code shows a message only
// through its entry (msg::Name, filled with Fill), and the build writes the
// manual's tables from the same list, so the two cannot drift apart.
//
// A text marks each value the program puts in with a name between angle
// brackets ("Brak punktów w pliku z osnową <plik>; ..."); Fill replaces
// them in order, and the manual shows them as they stand.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace satrove {

// The tables of the manual, in the order the manual shows them.
enum class MessageTable {
    Run,              // "Generowanie pliku RAW"
    CoordinateSystem, // "Układ współrzędnych"
    Window,           // "Okno programu, ustawienia i pomoc"
};

struct MessageText {
    std::string_view Name;   // the entry's name in msg::
    MessageTable Table;      // where the manual lists it
    std::string_view Text;   // the text, with <value> marks
    std::string_view Cause;  // the manual's "Przyczyna"
    std::string_view Remedy; // the manual's "Co zrobić"
};

namespace msg {
#define SATROVE_MESSAGE(name, table, text, cause, remedy)                                                              \
    inline constexpr MessageText name{#name, MessageTable::table, text, cause, remedy};
#include "points/MessageTexts.inc"
#undef SATROVE_MESSAGE
} // namespace msg

// Every entry, in the order of MessageTexts.inc.
std::span<const MessageText* const> AllMessageTexts();

// The heading of a table in the manual.
std::string_view MessageTableTitle(MessageTable table);

// The entry's text with its <value> marks replaced, in order, by `values`;
// marks without a value stay as they are, values without a mark are
// dropped.
std::string Fill(const MessageText& message, std::initializer_list<std::string_view> values = {});

// The manual's tables of messages, in Markdown: for each table a "## "
// heading and the rows of its entries, in the order of the list.
std::string MessageTablesMarkdown();

} // namespace satrove
