/*
 * Loads one library at a time with dlopen and looks up addresses in it, leaving the reason for a
 * failure in FError.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace satrove {

bool SharedLibrary::Open(const std::string& path) {
    // Addresses obtained from the previous library must not be used after this.
    Close();
    FError.clear();
    if (path.empty() || path.front() != '/') {
        FError = "ścieżka biblioteki nie jest bezwzględna: " + path;
        return false;
    }
    dlerror();
    FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* reason = dlerror();
        FError = reason ? reason : "nie można załadować biblioteki " + path;
        return false;
    }
    return true;
}

void SharedLibrary::Close() {
    if (FHandle) {
        dlclose(FHandle);
        FHandle = nullptr;
    }
}

void* SharedLibrary::Symbol(const char* name) {
    if (!FHandle) {
        FError = "biblioteka nie jest załadowana";
        return nullptr;
    }
    // Drops any older error, so the dlerror after a failed lookup speaks of this one.
    dlerror();
    void* address = dlsym(FHandle, name);
    if (!address) {
        const char* reason = dlerror();
        FError = reason ? reason : std::string("brak punktu wejścia ") + name;
    }
    return address;
}

} // namespace satrove
