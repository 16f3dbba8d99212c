// The few FFTW functions the spectrum uses, resolved from libfftw3.so.3 when a spectrum is
// first computed, so that a program that never computes one loads no FFTW at all.
#pragma once

#include <fftw3.h>

#include <string>

namespace brimsol {

inline constexpr char kFftwLibrary[] = "libfftw3.so.3";

struct FftwLibrary {
    decltype(&fftw_malloc) Malloc = nullptr;
    decltype(&fftw_free) Free = nullptr;
    decltype(&fftw_plan_dft_r2c_1d) PlanDftR2c1d = nullptr;
    decltype(&fftw_execute) Execute = nullptr;
    decltype(&fftw_destroy_plan) DestroyPlan = nullptr;

    /// Opens `library` now and resolves the functions from it; false, with `error` naming the
    /// library and the loader's reason, when it cannot be opened or lacks one of them.
    bool Open(const char* library, std::string& error);

    /// The functions from kFftwLibrary, loaded once per process; null with `error` saying why
    /// when they cannot be loaded.
    static const FftwLibrary* Load(std::string& error);
};

}  // namespace brimsol
