// The few libebur128 functions the loudness uses, resolved from libebur128.so.1 when a
// loudness is first measured, so that a program that never measures one loads no libebur128.
#pragma once

#include <ebur128.h>

#include <string>

namespace brimsol {

inline constexpr char kEbur128Library[] = "libebur128.so.1";

struct Ebur128Library {
    decltype(&ebur128_init) Init = nullptr;
    decltype(&ebur128_destroy) Destroy = nullptr;
    decltype(&ebur128_add_frames_short) AddFramesShort = nullptr;
    decltype(&ebur128_loudness_global) LoudnessGlobal = nullptr;

    /// Opens `library` now and resolves the functions from it; false, with `error` naming the
    /// library and the loader's reason, when it cannot be opened or lacks one of them.
    bool Open(const char* library, std::string& error);

    /// The functions from kEbur128Library, loaded once per process; null with `error` saying
    /// why when they cannot be loaded.
    static const Ebur128Library* Load(std::string& error);
};

}  // namespace brimsol
