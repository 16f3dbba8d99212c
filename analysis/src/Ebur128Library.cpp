#include "Ebur128Library.h"

#include "RuntimeLibrary.h"

namespace brimsol {

bool Ebur128Library::Open(const char* library, std::string& error) {
    using runtime::Resolve;
    // Kept open on success: meters may be made until the process ends.
    if (runtime::OpenLibrary(
            library, "loudness",
            [this](void* handle) {
                return Resolve(handle, "ebur128_init", Init) &&
                       Resolve(handle, "ebur128_destroy", Destroy) &&
                       Resolve(handle, "ebur128_add_frames_short", AddFramesShort) &&
                       Resolve(handle, "ebur128_loudness_global", LoudnessGlobal);
            },
            error)) {
        return true;
    }
    *this = Ebur128Library();  // no pointers into the closed library
    return false;
}

const Ebur128Library* Ebur128Library::Load(std::string& error) {
    return runtime::LoadOnce<Ebur128Library>(kEbur128Library, error);
}

}  // namespace brimsol
