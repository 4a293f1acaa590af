#pragma once
// The program's settings file and the discipline around it.
//
// The settings file is named after the program file: a file "<name>.ini"
// beside the program always wins; otherwise it lives in the folder
// "Terravik" of the user's configuration folder (application data,
// $XDG_CONFIG_HOME) when that exists, else in the folder "Halvane" there
// (created on first use). A file that earlier versions kept in the same
// place under the local application data folder ($XDG_DATA_HOME) is moved
// over the first time the path is asked for, when the configuration folder
// has none yet; it stays where it is and is used there when it cannot be
// moved. The file is never created beside the program (that file would
// become every user's): when the configuration folder is unknown (no HOME),
// there is no settings file, reads answer their defaults and a write fails
// with a message saying where the file would be and why it is not.
//
// AppIni() exists only between an OpenAppIni() that answered true and the
// matching CloseAppIni(); nothing keeps it open while the user works:
//
//     const bool opened = OpenAppIni();
//     ... AppIni()->ReadString("setup", "StartDate", "") ...
//     if (opened) CloseAppIni();
//
// or, equivalently and exception-safe, ScopedAppIni.

#include "appcore/IniFile.h"

#include <exception>
#include <string>
#include <string_view>

namespace satrove {

// Full path of the running program file. Start-up sets it first of all
// (SetProgramPath(ExecutablePath())); until then it answers ExecutablePath().
const std::string& ProgramPath();
// Empty clears it (end of the program; tests).
void SetProgramPath(std::string path);

// Path of the settings file (see above); may create the folder "Halvane"
// and move an earlier file into it.
// Empty when there is none.
std::string AppIniPath();

// The settings-file object, or nullptr when it is not open.
TIniFile* AppIni();

// Creates AppIni() on AppIniPath() and answers true; answers false and does
// nothing when it is already open. The writes made while it is open are
// kept together and reach the file at once when it is closed.
bool OpenAppIni();
// Writes what changed since OpenAppIni() in one whole-file write (IoError
// naming the file when that fails) and frees AppIni(). With `commit` false
// the changes are dropped.
void CloseAppIni(bool commit = true);

// One yes/no value in one shot, usable while AppIni() is held open by a
// caller (only closes what it opened itself). An empty section is "Other".
bool IniReadBool(std::string_view section, std::string_view key, bool defaultValue);

// Opens AppIni() for the lifetime of the object when it was not open, and
// closes it again only then.
class ScopedAppIni {
public:
    ScopedAppIni() : FOpened(OpenAppIni()), FExceptions(std::uncaught_exceptions()) {}
    // Leaving by an exception drops the changes; otherwise a failed write
    // leaves as IoError.
    ~ScopedAppIni() noexcept(false) {
        if (FOpened)
            CloseAppIni(std::uncaught_exceptions() == FExceptions);
    }
    ScopedAppIni(const ScopedAppIni&) = delete;
    ScopedAppIni& operator=(const ScopedAppIni&) = delete;
    TIniFile& operator*() const { return *AppIni(); }
    TIniFile* operator->() const { return AppIni(); }

private:
    bool FOpened;
    int FExceptions;
};

} // namespace satrove
