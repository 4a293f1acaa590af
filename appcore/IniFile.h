#pragma once
// A settings file in the profile ("INI") format, read and written by the
// program itself:
//
//   [Section]
//   Key=Value
//
// Section and key names compare without regard to case (Polish letters
// included). A value read back loses its leading and trailing blanks and one
// pair of enclosing double or single quotation marks, and holds at most 2047
// characters. A missing file, section or key gives the caller's default;
// reading never creates anything.
//
// The file is Windows-1250 text with CR LF line ends (a file that is valid
// UTF-8 is accepted as such on reading). A file that must hold characters
// Windows-1250 lacks (a recent file in a Cyrillic folder) is written as
// UTF-8 with a byte-order mark, and so is one that had the mark; a file read
// as UTF-8 stays UTF-8. Lines the program did not change keep their bytes
// (a section of the user's own in another encoding survives every write);
// only when the whole file has to change from Windows-1250 to UTF-8 are
// they rewritten, each with its text. Outside Hold() ... Release()
// nothing is cached: every read reads the file, and every write rewrites the
// whole file (TWholeFile: a temporary file beside it, synced and renamed over
// the old one), so a crash or a full disk never leaves a half-written
// settings file. A write that fails throws IoError naming the settings file.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace satrove {

class TIniFile {
public:
    // Longest value a read through a key answers (longer values are cut).
    static constexpr std::size_t MaxValueLength = 2047;

    explicit TIniFile(std::string fileName);

    // The path the object is bound to.
    const std::string& FileName() const { return FFileName; }

    // A settings file that has no place on disk (empty FileName()): reads
    // answer their defaults, and a write throws IoError with `place` (where
    // the file would be) and `reason`, so the user learns where nothing
    // could be written.
    void RefuseWrites(std::string place, std::string reason);

    // Why an existing file cannot be read (a folder, no permission), in the
    // system's words; empty when it reads or does not exist. Reads still
    // answer their defaults then; this lets the caller tell the user.
    std::string ReadProblem() const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal; a value of more than two characters starting with "0x" is
    // hexadecimal. Anything else that is not a 32-bit integer gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Read as an integer; any non-zero integer means yes.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A point or a comma as the decimal separator, whatever the locale.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
    // A date as WriteDate writes it, or in a regional short date form of
    // older files (ParseSettingsDate), as a day number (days since
    // 30 December 1899, no time of day).
    double ReadDate(std::string_view section, std::string_view key, double defaultValue) const;

    // Writes replace the key's value in place or add the key at the end of
    // its section (the section at the end of the file). Section names, keys
    // and values cannot hold line breaks, keys cannot hold "=" and section
    // names cannot hold "]": such a write throws std::invalid_argument and
    // leaves the file as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    // Shortest form that reads back the same number, with a decimal point
    // under every locale.
    void WriteFloat(std::string_view section, std::string_view key, double value);
    // The date part of a day number as year-month-day ("2021-07-15").
    void WriteDate(std::string_view section, std::string_view key, double value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Keys of a section in file order (each once).
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The values of many keys of one section, each as ReadString answers it,
    // with one read of the file for all of them.
    std::vector<std::string> ReadStrings(std::string_view section, const std::vector<std::string>& keys,
                                         std::string_view defaultValue) const;
    // Keys and values of a section in file order, values cleaned as by
    // ReadString (one read of the file for a whole section).
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    // Removes every section of that name and appends it at the end of the
    // file with exactly these lines, "key=value" each, in this order and
    // without any quoting: one write. Used for sections that are read back
    // line by line (grids).
    void ReplaceSectionAtEnd(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);

    // The file's lines (UTF-8, without line ends); empty when it is missing
    // or unreadable.
    std::vector<std::string> ReadLines() const;

    // From Hold() to Release() the file is read once and every write is
    // kept in memory; Release(true) then writes the file once, when anything
    // changed (throwing IoError as a single write would), Release(false)
    // drops the changes. Outside such a bracket every write is immediate.
    void Hold();
    void Release(bool commit);
    bool Holding() const { return FHolding; }

private:
    // How the file held its lines when it was last read for writing.
    struct TFileForm {
        bool Utf8 = false; // lines beyond ASCII were UTF-8
        bool Bom = false;  // it began with a UTF-8 byte-order mark
        // The bytes of the lines read as Windows-1250 (those beyond ASCII),
        // by the text they were read as, in file order.
        std::unordered_map<std::string, std::deque<std::string>> AnsiLines;
    };

    std::string FFileName;
    std::string FRefusedPlace;
    std::string FRefusedReason;
    mutable TFileForm FForm;
    bool FHolding = false;
    bool FChanged = false;
    mutable bool FHeldLoaded = false;
    mutable bool FHeldReadable = false;
    mutable std::vector<std::string> FHeld;

    void LoadHeld() const;
    std::vector<std::string> LinesForWriting() const;
    void WriteLines(const std::vector<std::string>& lines);
    std::vector<std::string> ReadLinesForWriting() const;
    std::string EncodeLines(const std::vector<std::string>& lines) const;
};

} // namespace satrove
