#include "FftwLibrary.h"

#include "RuntimeLibrary.h"

namespace brimsol {

bool FftwLibrary::Open(const char* library, std::string& error) {
    using runtime::Resolve;
    // Kept open on success: plans and buffers live as long as the process.
    if (runtime::OpenLibrary(
            library, "spectrum",
            [this](void* handle) {
                return Resolve(handle, "fftw_malloc", Malloc) &&
                       Resolve(handle, "fftw_free", Free) &&
                       Resolve(handle, "fftw_plan_dft_r2c_1d", PlanDftR2c1d) &&
                       Resolve(handle, "fftw_execute", Execute) &&
                       Resolve(handle, "fftw_destroy_plan", DestroyPlan);
            },
            error)) {
        return true;
    }
    *this = FftwLibrary();  // no pointers into the closed library
    return false;
}

const FftwLibrary* FftwLibrary::Load(std::string& error) {
    return runtime::LoadOnce<FftwLibrary>(kFftwLibrary, error);
}

}  // namespace brimsol
