#include "platform/loader/library_loader.h"

#include <dlfcn.h>

#include <cstdio>

namespace tav {

namespace {

// Opens the first file name that loads; reason gets the first failure otherwise.
void* OpenFirst(const OptionalLibrary& library, std::string& reason) {
    for (const char* name : library.FileNames) {
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return handle;
        const char* error = dlerror();
        if (reason.empty())
            reason = error ? error : std::string(name) + ": cannot be opened";
    }
    if (reason.empty())
        reason = "no library named";
    return nullptr;
}

} // namespace

bool LoadOptionalLibrary(OptionalLibrary& library) {
    if (library.State != 0)
        return library.State > 0;
    library.State = -1;
    std::string reason;
    void* handle = OpenFirst(library, reason);
    if (handle) {
        reason.clear(); // a later name loaded
        for (const LibraryFunction& f : library.Functions) {
            void* address = dlsym(handle, f.Name);
            if (!address) {
                reason = std::string(library.FileNames[0]) + " has no function " + f.Name;
                break;
            }
            *f.Slot = address;
        }
        if (reason.empty()) {
            library.State = 1;
            return true;
        }
        // Half a table would be worse than none: the feature finds the library missing.
        for (const LibraryFunction& f : library.Functions)
            *f.Slot = nullptr;
        dlclose(handle);
    }
    library.Error = reason;
    std::fprintf(stderr, "Tavrino: %s is not available: %s\n", library.Feature, reason.c_str());
    return false;
}

} // namespace tav
