#include "points/MessageTexts.h"

#include <array>

namespace satrove {
namespace {

constexpr std::array kAll = {
#define SATROVE_MESSAGE(name, table, text, cause, remedy) &msg::name,
#include "points/MessageTexts.inc"
#undef SATROVE_MESSAGE
};

constexpr std::array kTables = {MessageTable::Run, MessageTable::CoordinateSystem, MessageTable::Window};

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

std::string_view MessageTableTitle(MessageTable table) {
    switch (table) {
    case MessageTable::Run:
        return "Generowanie pliku RAW";
    case MessageTable::CoordinateSystem:
        return "Układ współrzędnych";
    case MessageTable::Window:
        return "Okno programu, ustawienia i pomoc";
    }
    return {};
}

std::string Fill(const MessageText& message, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view pattern = message.Text;
    auto value = values.begin();
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('<', at);
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('>', open);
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

std::string MessageTablesMarkdown() {
    std::string markdown;
    for (const MessageTable table : kTables) {
        markdown += "## " + std::string(MessageTableTitle(table)) + "\n\n";
        markdown += "| Komunikat | Przyczyna | Co zrobić |\n|---|---|---|\n";
        for (const MessageText* message : kAll)
            if (message->Table == table)
                markdown +=
                    "| " + Cell(message->Text) + " | " + Cell(message->Cause) + " | " + Cell(message->Remedy) + " |\n";
        markdown += "\n";
    }
    return markdown;
}

} // namespace satrove
