#pragma once
// Special folders of the user and the system, by their Windows shell folder
// numbers (CSIDL), mapped to the platform's own conventions. On Linux:
//
//   12 documents             $XDG_DOCUMENTS_DIR, else $HOME/Documents
//   26 application data      $XDG_CONFIG_HOME, else $HOME/.config
//   28 local app data        $XDG_DATA_HOME, else $HOME/.local/share
//   35 common app data       <prefix>/share
//   36 windows folder        "/"  (no equivalent; the root keeps callers sane)
//   37 system folder         /usr/bin
//   38 program files         $SATROVE_PROGRAMS_DIR, else <prefix>/lib/satrove/programs
//   43 common files          <prefix>/share
//
// <prefix> is the installation's: the running program's (InstallPrefix()) or
// one given. Any other number answers an empty text. A path never ends with
// "/".

#include <string>

namespace satrove {

inline constexpr int CSIDL_PERSONAL = 12;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
inline constexpr int CSIDL_COMMON_APPDATA = 35;
inline constexpr int CSIDL_WINDOWS = 36;
inline constexpr int CSIDL_SYSTEM = 37;
inline constexpr int CSIDL_PROGRAM_FILES = 38;
inline constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;

std::string GetShellFolder(int csidl);
std::string GetShellFolder(int csidl, const std::string& installPrefix);

// Where a folder of the user comes from, for a message when GetShellFolder
// answers empty: "$HOME/.local/share" for 28 on Linux; empty for the
// folders that never depend on the user's environment.
std::string ShellFolderSource(int csidl);

// The running program's <prefix>: the folder above it when it lives in a
// "bin" folder, else its own folder.
std::string InstallPrefix();

// The document `name` (the user manual) of the program at `programPath`:
// beside the program when it is there (the build tree, a portable
// installation), else in the installation's documentation folder
// <prefix>/share/doc/satrove, <prefix> being the folder above the program's
// "bin" folder.
std::string ProgramDocumentPath(const std::string& programPath, const std::string& name);

// Full path of the running program's executable, and its folder (no trailing separator).
std::string ExecutablePath();
std::string ExecutableFolder();

// The user's temporary folder, ending with the path separator.
std::string TempFolder();

} // namespace satrove
