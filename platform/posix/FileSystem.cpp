#include "platform/FileSystem.h"

#include "platform/IoError.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace satrove {

bool IsHiddenEntry(const std::string& /*folder*/, const std::string& name) { return !name.empty() && name[0] == '.'; }

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp opens with O_CREAT | O_EXCL and mode 0600.
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        throw IoError(pattern, SystemErrorText(errno));
    close(fd);
    return std::string(buffer.data());
}

std::string WriteAccessProblem(const std::string& path) {
    // The effective user's rights, as an open or a file creation would meet them.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? std::string() : SystemErrorText(errno);
}

} // namespace satrove
