/*
 * Opens shared libraries with dlopen, hands the handle to the caller's resolver and turns any
 * loader failure into a sentence for the user.
 */
#include "RuntimeLibrary.h"

#include <dlfcn.h>

namespace brimsol::runtime {

namespace {

std::string LoadError(const char* what, const char* library) {
    // dlerror reports the latest loader error, which is why OpenLibrary builds the message before
    // calling dlclose.
    const char* why = ::dlerror();
    return std::string("The ") + what + " needs " + library +
           ", which could not be loaded: " + (why ? why : "unknown") + ".";
}

}  // namespace

void* ResolveSymbol(void* library, const char* name) {
    return ::dlsym(library, name);
}

bool OpenLibrary(const char* library, const char* what, const std::function<bool(void*)>& resolve,
                 std::string& error) {
    // RTLD_NOW binds every symbol at open, so unresolved dependencies fail here rather than at a
    // later call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = LoadError(what, library);
        return false;
    }
    if (resolve(handle)) return true;
    error = LoadError(what, library);  // dlsym's reason names the missing function
    ::dlclose(handle);
    return false;
}

}  // namespace brimsol::runtime
