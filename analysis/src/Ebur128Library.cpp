#include "Ebur128Library.h"

#include <dlfcn.h>

#include <mutex>

namespace brimsol {

namespace {

std::string LoadError(const char* library) {
    const char* why = ::dlerror();
    return std::string("The loudness needs ") + library +
           ", which could not be loaded: " + (why ? why : "unknown") + ".";
}

template <class F>
bool Resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool Ebur128Library::Open(const char* library, std::string& error) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = LoadError(library);
        return false;
    }
    // Kept open on success: meters may be made until the process ends.
    if (Resolve(handle, "ebur128_init", Init) && Resolve(handle, "ebur128_destroy", Destroy) &&
        Resolve(handle, "ebur128_add_frames_short", AddFramesShort) &&
        Resolve(handle, "ebur128_loudness_global", LoudnessGlobal)) {
        return true;
    }
    error = LoadError(library);  // dlsym's reason names the missing function
    ::dlclose(handle);
    *this = Ebur128Library();  // no pointers into the closed library
    return false;
}

const Ebur128Library* Ebur128Library::Load(std::string& error) {
    static std::once_flag once;
    static Ebur128Library api;
    static const Ebur128Library* loaded = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        if (api.Open(kEbur128Library, loadError)) loaded = &api;
    });
    if (loaded == nullptr) error = loadError;
    return loaded;
}

}  // namespace brimsol
