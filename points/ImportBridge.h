#pragma once
// The bridge to the point-exchange library: finds the library, asks it for
// the file types it reads, and runs one import that calls back once per point.
// The library is loaded for each call and unloaded afterwards.

#include "platform/KeyStore.h"
#include "platform/ShellFolders.h"

#include <cstddef>
#include <string>

namespace satrove {

// One import takes at most ten million points. A point costs a few hundred
// bytes in memory, so a list beyond this (a multi-gigabyte file) is refused
// as a whole instead of exhausting the memory or being cut short silently.
inline constexpr std::size_t kImportPointLimit = 10'000'000;

// Where the bridge looks for the library and how many points one import
// takes. The defaults are the running program's; tests give their own.
struct ImportSetup {
    std::string KeyFile = UserKeyFilePath();        // the user key store naming the library's folder
    std::string ProgramFolder = ExecutableFolder(); // searched when the key names no usable folder
    std::size_t PointLimit = kImportPointLimit;
    // Threads the import may use: 1 keeps all of it in the calling thread,
    // 0 leaves the choice to the library (the file read in parts by several
    // threads on a machine with more than one core).
    unsigned Threads = 0;
};

// The library's point callback: number and code as zero-terminated
// Windows-1250 texts, X, Y and H (NoValue when the point has none).
extern "C" {
typedef void (*TPointCallback)(const char* nr, const char* code, double x, double y, double h);
}

// File name of the library on this platform.
std::string ExchangeLibraryFileName();

// Full path of the library: the folder named by the value "path" of the
// user key "Software/Terravik/Punktor" (a relative one is taken relative to
// the key file's folder), else the program's folder; empty when neither
// holds it. Always an absolute path: the working folder is never searched.
std::string LocateExchangeLibrary(const ImportSetup& setup = {});

// The file-dialog filter of the types the library reads, with its standard
// descriptions translated; empty when the library is missing or unusable.
std::string GetSupportedFormats(const ImportSetup& setup = {});

// False, after warning the user, when the library is missing or unusable.
bool ExchangeLibraryAvailable(const ImportSetup& setup = {});

// Runs one import of `fileName` through the library, calling `callback`
// once per point on this thread. Nothing happens when the file or the
// library is missing. False, after warning the user, when the library cannot
// be loaded or lacks an entry point, and when the file holds more than
// setup.PointLimit points: the callback then has had the first points of
// the refused list and the caller drops them. Lines the library could not
// read as points, and points whose number or code held characters that
// Windows-1250 lacks (written as "?"), are reported to the user in one
// warning.
bool ImportPoints(TPointCallback callback, const std::string& fileName, const ImportSetup& setup = {});

// Why the file of the last ImportPoints could not be read: the system's
// error number (ENOENT for a file that does not exist), 0 when it was read
// to its end (with or without points) or the import did not start.
int LastImportError();

} // namespace satrove
