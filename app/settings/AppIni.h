#pragma once
// The program's settings file and the discipline around it.
//
// The settings file is named after the program file: a file "<name>.ini"
// beside the program always wins; otherwise it lives in the folder
// "Terravik" of the local application data folder when that exists, else in
// the folder "Halvane" there (created on first use), else beside the
// program.
//
// AppIni() exists only between an OpenAppIni() that answered true and the
// matching CloseAppIni(); nothing keeps it open while the user works:
//
//     const bool opened = OpenAppIni();
//     ... AppIni()->ReadString("setup", "StartDate", "") ...
//     if (opened) CloseAppIni();
//
// or, equivalently and exception-safe, ScopedAppIni.

#include "app/settings/IniFile.h"

#include <string>
#include <string_view>

namespace satrove {

// Full path of the running program file. Start-up sets it first of all
// (SetProgramPath(ExecutablePath())); until then it answers ExecutablePath().
const std::string& ProgramPath();
// Empty clears it (end of the program; tests).
void SetProgramPath(std::string path);

// Path of the settings file (see above); may create the folder "Halvane".
std::string AppIniPath();

// The settings-file object, or nullptr when it is not open.
TIniFile* AppIni();

// Creates AppIni() on AppIniPath() and answers true; answers false and does
// nothing when it is already open.
bool OpenAppIni();
// Frees AppIni() when present.
void CloseAppIni();

// One yes/no value in one shot, usable while AppIni() is held open by a
// caller (only closes what it opened itself). An empty section is "Other".
bool IniReadBool(std::string_view section, std::string_view key, bool defaultValue);

// Opens AppIni() for the lifetime of the object when it was not open, and
// closes it again only then.
class ScopedAppIni {
public:
    ScopedAppIni() : FOpened(OpenAppIni()) {}
    ~ScopedAppIni() {
        if (FOpened)
            CloseAppIni();
    }
    ScopedAppIni(const ScopedAppIni&) = delete;
    ScopedAppIni& operator=(const ScopedAppIni&) = delete;
    TIniFile& operator*() const { return *AppIni(); }
    TIniFile* operator->() const { return AppIni(); }

private:
    bool FOpened;
};

} // namespace satrove
