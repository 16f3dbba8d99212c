// SLEEF's vector sine for comparison with the kernels' own, where this build has SLEEF.
#pragma once

#include "render/SineKernels.h"

namespace brimsol {

/// SLEEF's 8-wide u35 sine, when the processor has AVX-512 (else null).
SineArray SleefSineArray();

}  // namespace brimsol
