#include "appcore/IniFile.h"

#include "appcore/RegionalFormat.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Lower case of a Windows-1250 byte (ASCII and the letters with diacritics).
unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
        return static_cast<unsigned char>(c + 0x10);
    case 0xA3:
        return 0xB3;
    case 0xA5:
        return 0xB9;
    case 0xAA:
        return 0xBA;
    case 0xAF:
        return 0xBF;
    case 0xBC:
        return 0xBE;
    default:
        break;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

// Names compare without regard to case, as the code page defines it. A
// name with characters the code page lacks folds its ASCII letters only (and
// never equals a name that fits the code page).
std::string Fold(std::string_view name) {
    bool lossless = true;
    std::string ansi = Utf8ToAnsi(TrimBlanks(name), lossless);
    if (!lossless) {
        std::string utf8 = "\x01" + std::string(TrimBlanks(name));
        for (char& c : utf8)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return utf8;
    }
    for (char& c : ansi)
        c = static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
    return ansi;
}

bool IsComment(std::string_view trimmed) { return !trimmed.empty() && trimmed.front() == ';'; }

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    std::string_view name = trimmed.substr(1);
    const auto close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return TrimBlanks(name);
}

struct KeyLine {
    std::string_view key;
    std::string_view rawValue;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || IsComment(trimmed) || trimmed.front() == '[')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{TrimBlanks(line.substr(0, eq)), line.substr(eq + 1)};
}

// Blanks around the value and one pair of enclosing quotation marks go;
// at most MaxValueLength characters remain.
std::string CleanValue(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Utf8Left(value, TIniFile::MaxValueLength);
}

// Line ranges [begin, end) of every section of that name, header included.
std::vector<std::pair<std::size_t, std::size_t>> FindSections(const std::vector<std::string>& lines,
                                                              std::string_view section) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const std::string wanted = Fold(section);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name || Fold(*name) != wanted)
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end]))
            ++end;
        ranges.emplace_back(i, end);
        i = end - 1;
    }
    return ranges;
}

// Index of the first line of that key in the sections of that name.
std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, std::string_view section,
                                   std::string_view key) {
    const std::string wanted = Fold(key);
    for (const auto& [begin, end] : FindSections(lines, section))
        for (std::size_t i = begin + 1; i < end; ++i)
            if (const auto entry = ParseKeyLine(lines[i]); entry && Fold(entry->key) == wanted)
                return i;
    return std::nullopt;
}

// A line break ends the line; a zero byte would make the whole file read
// back as UTF-16, by the rule every text reader follows.
bool HasLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckSection(std::string_view section) {
    if (TrimBlanks(section).empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw std::invalid_argument(Fill(msg::SettingsBadSection, {section}));
}

void CheckEntry(std::string_view key, std::string_view value) {
    const std::string_view trimmed = TrimBlanks(key);
    if (trimmed.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || trimmed.front() == '[' ||
        trimmed.front() == ';')
        throw std::invalid_argument(Fill(msg::SettingsBadKey, {key}));
    if (HasLineBreak(value))
        throw std::invalid_argument(Fill(msg::SettingsValueLineBreak, {key}));
}

std::optional<int> ParseIntegerValue(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t value = 0;
        const auto digits = text.substr(2);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            return std::nullopt;
        return static_cast<int>(value); // 32-bit hexadecimal wraps, "0xFFFFFFFF" is -1
    }
    return ParseInteger<int>(text);
}

std::vector<std::string> DecodeLines(std::string bytes) {
    // Windows-1250 text can happen to be valid UTF-8 ("PÓŁNOC" is), but then
    // it decodes to characters no Polish text holds; the one rule of
    // EncodingDetector tells the two apart, and a file written by this
    // program reads back as written.
    return SplitLines(TextToUtf8(bytes));
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The code points of well-formed UTF-8.
std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(c);
        i += length;
    }
    return points;
}

// Bytes that were read as Windows-1250 but are well-formed UTF-8 of
// ordinary text (Latin, Greek or Cyrillic letters and common punctuation):
// a line written by a UTF-8 editor into a Windows-1250 file. Windows-1250
// text that happens to be well-formed UTF-8 ("ÓŁ") decodes to rare
// Cyrillic letters and is not taken for it.
bool LooksLikeUtf8Text(std::string_view bytes) {
    if (IsAscii(bytes) || !IsValidUtf8(bytes))
        return false;
    for (const char32_t c : CodePoints(bytes)) {
        const bool ordinary = c < 0x80 || (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x45F) ||
                              (c >= 0x2010 && c <= 0x206F) || c == 0x20AC || c == 0x2122;
        if (!ordinary)
            return false;
    }
    return true;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

void TIniFile::RefuseWrites(std::string place, std::string reason) {
    FRefusedPlace = std::move(place);
    FRefusedReason = std::move(reason);
}

// An existing file that cannot be read must not be replaced by one that
// holds only the new value. Notes how the file holds its lines (FForm).
std::vector<std::string> TIniFile::ReadLinesForWriting() const {
    FForm = TFileForm{};
    std::error_code ec;
    if (FFileName.empty() || !fs::exists(FFileName, ec))
        return {};
    const std::string bytes = ReadFileBytes(FFileName, kSettingsInput);
    std::vector<std::string> lines = DecodeLines(bytes);
    const bool bom = bytes.rfind(kUtf8Bom, 0) == 0;
    const std::vector<std::string> raw = SplitLines(bom ? std::string_view(bytes).substr(kUtf8Bom.size()) : bytes);
    if (raw.size() != lines.size())
        return lines; // another encoding (UTF-16): every line is written from its text
    // A mark before bytes that are not UTF-8 was read as Windows-1250 text.
    FForm.Bom = bom && (lines.empty() || lines.front().rfind(AnsiToUtf8(kUtf8Bom), 0) != 0);
    FForm.Utf8 = FForm.Bom;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsAscii(raw[i]))
            continue;
        if (raw[i] == lines[i])
            FForm.Utf8 = true;
        else if (AnsiToUtf8(raw[i]) == lines[i])
            FForm.AnsiLines[lines[i]].push_back(raw[i]);
    }
    return lines;
}

// Windows-1250 while every line fits it and the file was not UTF-8; UTF-8
// otherwise, with a byte-order mark when the file had one or a line needs
// characters the code page lacks. A line read as Windows-1250 is written
// with its own bytes while the file stays Windows-1250.
std::string TIniFile::EncodeLines(const std::vector<std::string>& lines) const {
    bool fits = true;
    for (const std::string& line : lines) {
        bool lossless = true;
        Utf8ToAnsi(line, lossless);
        if (!lossless) {
            fits = false;
            break;
        }
    }
    const bool utf8 = FForm.Utf8 || !fits;
    std::string content;
    if (FForm.Bom || !fits)
        content += kUtf8Bom;
    auto ansiLines = FForm.AnsiLines;
    for (const std::string& line : lines) {
        std::optional<std::string> raw;
        if (const auto it = ansiLines.find(line); it != ansiLines.end() && !it->second.empty()) {
            raw = std::move(it->second.front());
            it->second.pop_front();
        }
        if (!utf8)
            content += raw ? *raw : Utf8ToAnsi(line);
        else
            content += raw && LooksLikeUtf8Text(*raw) ? *raw : line;
        content += "\r\n";
    }
    return content;
}

std::string TIniFile::ReadProblem() const {
    std::error_code ec;
    if (FFileName.empty() || !fs::exists(FFileName, ec))
        return {};
    try {
        ReadFileBytes(FFileName, kSettingsInput);
    } catch (const IoError& error) {
        return error.Reason();
    }
    return {};
}

std::vector<std::string> TIniFile::ReadLines() const {
    if (FHolding) {
        LoadHeld();
        return FHeld;
    }
    std::error_code ec;
    if (FFileName.empty() || !fs::is_regular_file(FFileName, ec))
        return {};
    try {
        return DecodeLines(ReadFileBytes(FFileName, kSettingsInput));
    } catch (const IoError&) {
        return {};
    }
}

void TIniFile::LoadHeld() const {
    if (FHeldLoaded)
        return;
    try {
        FHeld = ReadLinesForWriting();
        FHeldReadable = true;
    } catch (const IoError&) {
        FHeld.clear();
        FHeldReadable = false;
    }
    FHeldLoaded = true;
}

std::vector<std::string> TIniFile::LinesForWriting() const {
    if (!FHolding)
        return ReadLinesForWriting();
    LoadHeld();
    if (!FHeldReadable)
        return ReadLinesForWriting(); // throws the reason it cannot be read
    return FHeld;
}

void TIniFile::WriteLines(const std::vector<std::string>& lines) {
    if (FHolding) {
        FHeld = lines;
        FHeldLoaded = true;
        FHeldReadable = true;
        FChanged = true;
        return;
    }
    if (!FRefusedReason.empty())
        throw IoError(FRefusedPlace, FRefusedReason);
    const std::string content = EncodeLines(lines);
    try {
        WriteWholeFile(FFileName, content);
    } catch (const IoError& error) {
        throw IoError(FFileName, error.Reason());
    }
}

void TIniFile::Hold() {
    FHolding = true;
    FHeldLoaded = false;
    FChanged = false;
}

void TIniFile::Release(bool commit) {
    if (!FHolding)
        return;
    FHolding = false;
    const bool changed = std::exchange(FChanged, false);
    std::vector<std::string> lines = std::move(FHeld);
    FHeld.clear();
    FHeldLoaded = false;
    if (commit && changed)
        WriteLines(lines);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const std::vector<std::string> lines = ReadLines();
    const auto index = FindKey(lines, section, key);
    if (!index)
        return std::string(defaultValue);
    return CleanValue(ParseKeyLine(lines[*index])->rawValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = ReadString(section, key, "");
    return ParseIntegerValue(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
    const std::string text = ReadString(section, key, "");
    return ParseSettingsFloat(text).value_or(defaultValue);
}

double TIniFile::ReadDate(std::string_view section, std::string_view key, double defaultValue) const {
    const std::string text = ReadString(section, key, "");
    return ParseSettingsDate(text).value_or(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckSection(section);
    CheckEntry(key, value);
    std::vector<std::string> lines = LinesForWriting();
    const std::string line = std::string(TrimBlanks(key)) + "=" + std::string(value);
    if (const auto index = FindKey(lines, section, key)) {
        lines[*index] = line;
    } else if (const auto sections = FindSections(lines, section); !sections.empty()) {
        // After the section's last line that is not blank.
        std::size_t at = sections.front().second;
        while (at > sections.front().first + 1 && TrimBlanks(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    } else {
        lines.push_back("[" + std::string(TrimBlanks(section)) + "]");
        lines.push_back(line);
    }
    WriteLines(lines);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FormatSettingsFloat(value));
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FormatSettingsDate(value));
}

bool TIniFile::SectionExists(std::string_view section) const { return !FindSections(ReadLines(), section).empty(); }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(ReadLines(), section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    const std::vector<std::string> lines = ReadLines();
    std::vector<std::string> keys;
    // A set, not a list: a section of a million keys must not take a
    // million squared comparisons.
    std::unordered_set<std::string> folded;
    for (const auto& [begin, end] : FindSections(lines, section))
        for (std::size_t i = begin + 1; i < end; ++i)
            if (const auto entry = ParseKeyLine(lines[i]); entry && folded.insert(Fold(entry->key)).second)
                keys.emplace_back(entry->key);
    return keys;
}

std::vector<std::string> TIniFile::ReadStrings(std::string_view section, const std::vector<std::string>& keys,
                                               std::string_view defaultValue) const {
    const std::vector<std::string> lines = ReadLines();
    // The first line of each key wins, as in ReadString.
    std::unordered_map<std::string, std::size_t> first;
    for (const auto& [begin, end] : FindSections(lines, section))
        for (std::size_t i = begin + 1; i < end; ++i)
            if (const auto entry = ParseKeyLine(lines[i]))
                first.try_emplace(Fold(entry->key), i);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const std::string& key : keys) {
        const auto it = first.find(Fold(key));
        values.push_back(it == first.end() ? std::string(defaultValue)
                                           : CleanValue(ParseKeyLine(lines[it->second])->rawValue));
    }
    return values;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(std::string_view section) const {
    const std::vector<std::string> lines = ReadLines();
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [begin, end] : FindSections(lines, section))
        for (std::size_t i = begin + 1; i < end; ++i)
            if (const auto entry = ParseKeyLine(lines[i]))
                values.emplace_back(std::string(entry->key), CleanValue(entry->rawValue));
    return values;
}

void TIniFile::EraseSection(std::string_view section) {
    std::vector<std::string> lines = LinesForWriting();
    const auto sections = FindSections(lines, section);
    if (sections.empty())
        return;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(it->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    WriteLines(lines);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::vector<std::string> lines = LinesForWriting();
    bool changed = false;
    while (const auto index = FindKey(lines, section, key)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
        changed = true;
    }
    if (changed)
        WriteLines(lines);
}

void TIniFile::ReplaceSectionAtEnd(std::string_view section,
                                   const std::vector<std::pair<std::string, std::string>>& entries) {
    CheckSection(section);
    for (const auto& [key, value] : entries)
        CheckEntry(key, value);
    std::vector<std::string> lines = LinesForWriting();
    const auto sections = FindSections(lines, section);
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(it->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    lines.push_back("[" + std::string(section) + "]");
    for (const auto& [key, value] : entries)
        lines.push_back(key + "=" + value);
    WriteLines(lines);
}

} // namespace satrove
