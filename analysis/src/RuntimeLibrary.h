// Libraries that analysis/ opens when first used (dlopen), so that both programs run where
// they are missing: the steps every such library shares, so that each library's own file only
// names its functions.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace brimsol::runtime {

/// Opens `library` now and calls `resolve` with its handle. On success the library stays open
/// for the rest of the process. Otherwise it is closed again and `error` says "The WHAT needs
/// LIBRARY, which could not be loaded: REASON." with the loader's reason (for a missing
/// function, dlsym's, which names it).
bool OpenLibrary(const char* library, const char* what, const std::function<bool(void*)>& resolve,
                 std::string& error);

/// The symbol `name` of the open `library`, or null.
void* ResolveSymbol(void* library, const char* name);

/// Sets `function` to the symbol `name` of the open `library`; false when it has none.
template <class F>
bool Resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(ResolveSymbol(library, name));
    return function != nullptr;
}

/// The functions of `Api` from `library`, opened by `Api::Open` once per process whatever the
/// number of callers and threads; null with the first attempt's `error` when it failed.
template <class Api>
const Api* LoadOnce(const char* library, std::string& error) {
    static std::once_flag once;
    static Api api;
    static const Api* loaded = nullptr;
    static std::string loadError;
    std::call_once(once, [library] {
        if (api.Open(library, loadError)) loaded = &api;
    });
    if (loaded == nullptr) error = loadError;
    return loaded;
}

}  // namespace brimsol::runtime
