/*
 * Builds message texts for two readers from one list of entries. For the user, Localized picks a
 * translated text or the built-in one and puts the values in, falling back on Fill, which works on
 * the built-in text alone. For the manual, the Markdown functions walk the tables and, within
 * each, the entries, escaping every text through Cell. Nothing here changes after start: the lists
 * are constants, and the functions return new strings or views of constant text.
 */
#include "points/MessageTexts.h"

#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <array>

namespace satrove {
namespace {

// The list is expanded a second time, now to the addresses of the constants the header defined, so
// a new entry lands here without an edit and in list order.
constexpr std::array kAll = {
#define SATROVE_MESSAGE(name, table, text, cause, remedy) &msg::name,
#define SATROVE_KEYED_MESSAGE(name, key, table, text, cause, remedy) &msg::name,
#include "points/MessageTexts.inc"
#undef SATROVE_KEYED_MESSAGE
#undef SATROVE_MESSAGE
};

// This order is the order of the generated chapter. A new table must be added here as well as to
// the enum and both switches below, or MessageTablesMarkdown leaves it out.
constexpr std::array kTables = {MessageTable::Run,        MessageTable::CoordinateSystem, MessageTable::Window,
                                MessageTable::PointLists, MessageTable::GeoidFiles,       MessageTable::Settings,
                                MessageTable::PointGrid,  MessageTable::Updates};

// A cell of a Markdown table: "|" would end it, "<" and ">" would be read
// as markup, a line break would end the row.
std::string Cell(std::string_view text) {
    std::string cell;
    for (const char c : text) {
        if (c == '|')
            cell += "\\|";
        else if (c == '<')
            cell += "\\<";
        else if (c == '>')
            cell += "\\>";
        else if (c == '\n')
            cell += ' ';
        else
            cell += c;
    }
    return cell;
}

} // namespace

std::span<const MessageText* const> AllMessageTexts() { return kAll; }

std::span<const MessageTable> AllMessageTables() { return kTables; }

std::string_view MessageTableTitle(MessageTable table) {
    switch (table) {
    case MessageTable::Run:
        return "Generowanie pliku RAW";
    case MessageTable::CoordinateSystem:
        return "Układ współrzędnych";
    case MessageTable::Window:
        return "Okno programu, ustawienia i pomoc";
    case MessageTable::PointLists:
        return "Listy punktów";
    case MessageTable::GeoidFiles:
        return "Pliki modeli geoidy";
    case MessageTable::Settings:
        return "Pliki i ustawienia";
    case MessageTable::PointGrid:
        return "Siatka punktów i pliki CSV";
    case MessageTable::Updates:
        return "Aktualizacje";
    }
    // Reached only by a value outside the enumerators; the heading is then empty.
    return {};
}

std::string_view MessageTableMark(MessageTable table) {
    switch (table) {
    case MessageTable::Run:
        return "generowanie";
    case MessageTable::CoordinateSystem:
        return "uklad";
    case MessageTable::Window:
        return "okno";
    case MessageTable::PointLists:
        return "listy";
    case MessageTable::GeoidFiles:
        return "geoida";
    case MessageTable::Settings:
        return "ustawienia";
    case MessageTable::PointGrid:
        return "siatka";
    case MessageTable::Updates:
        return "aktualizacje";
    }
    return {};
}

// Values are matched by position, and the names between the brackets are ignored: "<plik>: <n>"
// with "a.csv" and "7" gives "a.csv: 7". The search runs over the pattern, not the result, so a
// value that itself contains "<" is not taken for a mark.
std::string Fill(const MessageText& message, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view pattern = message.Text;
    auto value = values.begin();
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('<', at);
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('>', open);
        // With no complete mark or no value left, the rest is copied as it stands, which keeps
        // unfilled marks visible.
        if (close == std::string_view::npos || value == values.end()) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, open - at);
        text += *value++;
        at = close + 1;
    }
    return text;
}

std::string Localized(const MessageText& message, std::initializer_list<std::string_view> values) {
    if (message.Key.empty())
        return Fill(message, values);
    std::string text = LocalizedMessage(message.Key, message.Text);
    // A text equal to the built-in one carries <value> marks instead of %1, so Fill has to handle
    // it.
    if (text == message.Text)
        return Fill(message, values);
    bool numbered = false;
    int number = 1;
    for (const std::string_view value : values) {
        // The number advances even when its mark is absent, so a translation may reorder or omit
        // values: "%2 (%1)" with "a.csv" and "7" gives "7 (a.csv)".
        const std::string mark = "%" + std::to_string(number++);
        if (text.find(mark) != std::string::npos) {
            ReplaceAllText(text, mark, value);
            numbered = true;
        }
    }
    // Only a text in which no numbered mark was found gets here; its first "%s" takes the first
    // value and the others are dropped.
    if (!numbered && values.size() > 0)
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, *values.begin());
    return text;
}

std::string MessageTableMarkdown(MessageTable table) {
    // The grid file's table lists the descriptions that follow "Błąd w wierszu <n>:".
    std::string markdown = table == MessageTable::GeoidFiles ? "| Komunikat lub opis | Przyczyna | Co zrobić |\n"
                                                             : "| Komunikat | Przyczyna | Co zrobić |\n";
    markdown += "|---|---|---|\n";
    // A table without entries still yields its header and separator rows.
    for (const MessageText* message : kAll)
        if (message->Table == table)
            markdown +=
                "| " + Cell(message->Text) + " | " + Cell(message->Cause) + " | " + Cell(message->Remedy) + " |\n";
    return markdown;
}

std::string MessageTablesMarkdown() {
    std::string markdown;
    // The blank line after the heading sets it apart from the table, and the one added at the end
    // separates the table from the next heading.
    for (const MessageTable table : kTables)
        markdown += "## " + std::string(MessageTableTitle(table)) + "\n\n" + MessageTableMarkdown(table) + "\n";
    return markdown;
}

} // namespace satrove
