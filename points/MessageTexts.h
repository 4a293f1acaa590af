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
    PointLists,       // "Listy punktów"
    GeoidFiles,       // "Pliki modeli geoidy"
    Settings,         // "Pliki i ustawienia"
    PointGrid,        // "Siatka punktów i pliki CSV"
    Updates,          // "Aktualizacje"
};

struct MessageText {
    std::string_view Name;   // the entry's name in msg::
    MessageTable Table;      // where the manual lists it
    std::string_view Text;   // the text, with <value> marks
    std::string_view Cause;  // the manual's "Przyczyna"
    std::string_view Remedy; // the manual's "Co zrobić"
    std::string_view Key{};  // the language file's key of a translatable text
};

namespace msg {
#define SATROVE_MESSAGE(name, table, text, cause, remedy)                                                              \
    inline constexpr MessageText name{#name, MessageTable::table, text, cause, remedy};
#define SATROVE_KEYED_MESSAGE(name, key, table, text, cause, remedy)                                                   \
    inline constexpr MessageText name{#name, MessageTable::table, text, cause, remedy, key};
#include "points/MessageTexts.inc"
#undef SATROVE_KEYED_MESSAGE
#undef SATROVE_MESSAGE
} // namespace msg

// Every entry, in the order of MessageTexts.inc.
std::span<const MessageText* const> AllMessageTexts();

// The tables, in the order the manual shows them.
std::span<const MessageTable> AllMessageTables();

// The heading of a table in the manual.
std::string_view MessageTableTitle(MessageTable table);

// The name of a table in the manual's source, where the mark
// "{{komunikaty:name}}" stands for the table.
std::string_view MessageTableMark(MessageTable table);

// The entry's text with its <value> marks replaced, in order, by `values`;
// marks without a value stay as they are, values without a mark are
// dropped.
std::string Fill(const MessageText& message, std::initializer_list<std::string_view> values = {});

// The text as the user reads it: for an entry with a key, the language
// file's text when it has one, its values in the marks %1, %2, ... (or the
// first in %s); otherwise, and for an entry without a key, Fill.
std::string Localized(const MessageText& message, std::initializer_list<std::string_view> values = {});

// One table of the manual, in Markdown: its header and the rows of its
// entries, in the order of the list.
std::string MessageTableMarkdown(MessageTable table);

// The manual's tables of messages, in Markdown: for each table a "## "
// heading and the table.
std::string MessageTablesMarkdown();

} // namespace satrove
