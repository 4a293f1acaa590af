#pragma once
// The bridge to the point-exchange library: finds the library, asks it for
// the file types it reads, and runs one import, whose points and report it
// answers as a value. The library is loaded for each call and unloaded
// afterwards.

#include "platform/KeyStore.h"
#include "platform/ShellFolders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

// One import takes at most ten million points. A point costs a few hundred
// bytes in memory, so a list beyond this (a multi-gigabyte file) is refused
// as a whole instead of exhausting the memory or being cut short silently.
inline constexpr std::size_t kImportPointLimit = 10'000'000;

// Where the bridge looks for the library and how many points one import
// takes. The defaults are the running program's; tests give their own.
struct ImportSetup {
    std::string KeyFile = UserKeyFilePath(); // the user key store naming the library's folder
    // The installation's key file, read when the user's names no usable folder.
    std::string InstallationKeyFile = InstallationKeyFilePath();
    std::string ProgramFolder = ExecutableFolder(); // searched when no key names a usable folder
    std::size_t PointLimit = kImportPointLimit;
    // Threads the import may use: 1 keeps all of it in the calling thread,
    // 0 leaves the choice to the library (the file read in parts by several
    // threads on a machine with more than one core).
    unsigned Threads = 0;
};

// File name of the library on this platform.
std::string ExchangeLibraryFileName();

// Full path of the library: the folder named by the value "path" of the
// user key "Software/Terravik/Punktor" (a relative one is taken relative to
// the key file's folder), else the folder the same key names in the
// installation's key file, else the program's folder; empty when none
// holds it. Always an absolute path: the working folder is never searched.
std::string LocateExchangeLibrary(const ImportSetup& setup = {});

// The file-dialog filter of the types the library reads, with its standard
// descriptions translated; empty when the library is missing or unusable.
std::string GetSupportedFormats(const ImportSetup& setup = {});

// False, after warning the user, when the library is missing or unusable.
bool ExchangeLibraryAvailable(const ImportSetup& setup = {});

// The points of one import in file order, their numbers and codes as the
// program keeps them (UTF-8, cut to PointNameCapacity and
// PointCodeCapacity characters), kept compactly:
// in blocks of each point's coordinates and text sizes, 32 bytes a point,
// with the block's texts one after another, instead of two strings and
// their memory a point. The list grows block by block, never moving the
// points it holds, and hands its blocks over one by one.
class ImportedPoints {
public:
    struct Point {
        std::string_view Nr;
        std::string_view Code;
        double X = 0;
        double Y = 0;
        double H = 0;
    };

    void Add(std::string_view nr, std::string_view code, double x, double y, double h);
    std::size_t Size() const { return FCount; }
    bool Empty() const { return FCount == 0; }

    // Calls `take` with every point in order, freeing each block once its
    // points are taken; the list is empty afterwards.
    template <typename Take> void TakeAll(Take&& take) {
        for (Block& block : FBlocks) {
            std::size_t at = 0;
            for (const Entry& entry : block.Entries) {
                const std::string_view texts(block.Texts);
                take(Point{texts.substr(at, entry.NrSize), texts.substr(at + entry.NrSize, entry.CodeSize), entry.X,
                           entry.Y, entry.H});
                at += std::size_t{entry.NrSize} + entry.CodeSize;
            }
            block = Block();
        }
        Clear();
    }

    void Clear() {
        FBlocks.clear();
        FCount = 0;
    }

private:
    struct Entry {
        double X, Y, H;
        std::uint32_t NrSize; // bytes of the number in the block's texts, the code's following
        std::uint32_t CodeSize;
    };
    struct Block {
        std::vector<Entry> Entries;
        std::string Texts;
    };
    static constexpr std::size_t kBlockSize = 65536; // about 2 MB of points and 1 MB of texts
    static constexpr std::size_t kTextBytes = 16;    // a usual number and code

    std::vector<Block> FBlocks;
    std::size_t FCount = 0;
};

// Lines an import reports: how many, and the first of their 1-based numbers.
struct ImportedLines {
    int Count = 0;
    std::vector<int> First; // at most kReportedLines
};

// How many line numbers of each report an import keeps (and its warning lists).
inline constexpr int kReportedLines = 10;

// What one import found.
struct PointListResult {
    // False, after warning the user, when the library is missing or
    // unusable, or when the file holds more than ImportSetup::PointLimit
    // points; the list then holds no points.
    bool Read = false;
    ImportedPoints Points;
    ImportedLines Rejected; // lines the library could not read as points
    ImportedLines Replaced; // points whose number or code held characters Windows-1250 lacks, written as "?"
    // Why the file could not be read: the system's error number (ENOENT
    // for a file that does not exist), 0 when it was read to its end (with
    // or without points) or the import did not start.
    int Error = 0;
};

// Runs one import of `fileName` through the library, as `setup` says, and
// answers its points and report. A missing file is read as no points, with
// its error and without a message. Lines the library could not read as
// points, and points whose number or code held characters that
// Windows-1250 lacks (written as "?"), are reported to the user in one
// warning.
PointListResult ImportPointList(const std::string& fileName, const ImportSetup& setup = {});

} // namespace satrove
