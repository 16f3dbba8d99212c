#include "FftwLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace brimsol {

namespace {

std::string LoadError(const char* library) {
    const char* why = ::dlerror();
    return std::string("The spectrum needs ") + library +
           ", which could not be loaded: " + (why ? why : "unknown") + ".";
}

template <class F>
bool Resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool FftwLibrary::Open(const char* library, std::string& error) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = LoadError(library);
        return false;
    }
    // Kept open on success: plans and buffers live as long as the process.
    if (Resolve(handle, "fftw_malloc", Malloc) && Resolve(handle, "fftw_free", Free) &&
        Resolve(handle, "fftw_plan_dft_r2c_1d", PlanDftR2c1d) &&
        Resolve(handle, "fftw_execute", Execute) &&
        Resolve(handle, "fftw_destroy_plan", DestroyPlan)) {
        return true;
    }
    error = LoadError(library);  // dlsym's reason names the missing function
    ::dlclose(handle);
    *this = FftwLibrary();  // no pointers into the closed library
    return false;
}

const FftwLibrary* FftwLibrary::Load(std::string& error) {
    static std::once_flag once;
    static FftwLibrary api;
    static const FftwLibrary* loaded = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        if (api.Open(kFftwLibrary, loadError)) loaded = &api;
    });
    if (loaded == nullptr) error = loadError;
    return loaded;
}

}  // namespace brimsol
