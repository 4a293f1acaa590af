#pragma once
// A small read-only store of per-user values, standing in for the current
// user's registry keys. On Linux it is the text file
//   $XDG_CONFIG_HOME/Terravik/keys.ini   (else $HOME/.config/Terravik/keys.ini)
// in INI layout: a section per key path with "/" between the parts, compared
// without regard to case, and "name=value" lines, for example
//   [Software/Terravik/Punktor]
//   path=/opt/punktor
// A UTF-8 byte-order mark at the start of the file and one pair of quotes
// enclosing a value are dropped. Reading never creates anything.

#include <optional>
#include <string>

namespace satrove {

// The value `name` under `keyPath` ("Software/Terravik/Punktor") of the key
// file `keyFile`, or nothing (also when the file is missing or may not be
// read). Throws IoError when the key file is not a file (a FIFO, a device,
// a folder) or larger than a key file may be (platform/InputFile.h).
std::optional<std::string> ReadUserKey(const std::string& keyFile, const std::string& keyPath, const std::string& name);

// A value that names a folder or file, made absolute: an absolute path as
// it stands, a relative one taken relative to the key file's folder (never
// to the working folder); nothing when the value is missing or empty, or
// when a relative path meets a key file whose own path is relative.
std::optional<std::string> ReadUserKeyPath(const std::string& keyFile, const std::string& keyPath,
                                           const std::string& name);

// The same in the user's own key file (UserKeyFilePath()).
std::optional<std::string> ReadUserKey(const std::string& keyPath, const std::string& name);

// Path of the user's key file; empty when the user has no configuration folder.
std::string UserKeyFilePath();

// Path of the key file an installation brings along, in the same layout:
// <prefix>/lib/satrove/keys.ini under the running program's installation
// prefix (InstallPrefix()) or the one given; empty for an empty prefix. It
// names the folder of the installation's own point-exchange library, so a
// package and a copied installation folder both find theirs.
std::string InstallationKeyFilePath();
std::string InstallationKeyFilePath(const std::string& installPrefix);

} // namespace satrove
