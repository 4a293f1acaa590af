#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace satrove {

bool SharedLibrary::Open(const std::string& path) {
    Close();
    FError.clear();
    dlerror();
    FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* reason = dlerror();
        FError = reason ? reason : "cannot load " + path;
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
        FError = "library not loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(FHandle, name);
    if (!address) {
        const char* reason = dlerror();
        FError = reason ? reason : std::string("missing entry point ") + name;
    }
    return address;
}

} // namespace satrove
