// The vector kernels' inline polynomial sine, written once over a thin wrapper of one
// instruction set's vectors (Avx2Lanes in PolySineAvx2.h, Avx512Lanes in PolySineAvx512.h):
// every width does the same operations in the same order, so each lane gets the same value
// whatever the width, within the error bound stated in SineMix.h. Internal linkage on purpose:
// no copy of this function may be merged with one built for another instruction set.
#pragma once

#include "SineMix.h"

namespace brimsol {
namespace {

// The sine of each lane of `arg`, of magnitude up to sinemix::kMaxVectorArgument.
// k = nearest whole number to arg / pi, found by adding 1.5 * 2^52 (whose last mantissa bit
// is then the parity of k); r = arg - k * pi with pi in two parts, each step one fused
// multiply-add; sin(arg) = (-1)^k * sin(r), and sin(r) on [-pi/2, pi/2] is r * P(r^2) with P
// of degree 7 (near-minimax, fitted at 40 digits). `Lanes` gives Vector and, lane by lane:
// Set (every lane), Add, Sub, Mul, MulAdd (a * b + c, fused), NegMulAdd (c - a * b, fused),
// and FlipSignByParity(x, shifted): x with its sign flipped where the last bit of shifted is 1.
template <typename Lanes>
inline typename Lanes::Vector PolySineOf(typename Lanes::Vector arg) {
    using Vector = typename Lanes::Vector;
    const Vector shifter = Lanes::Set(6755399441055744.0);  // 1.5 * 2^52
    const Vector shifted = Lanes::Add(Lanes::Mul(arg, Lanes::Set(sinemix::kInvPi)), shifter);
    const Vector k = Lanes::Sub(shifted, shifter);
    Vector r = Lanes::NegMulAdd(k, Lanes::Set(sinemix::kPiA), arg);
    r = Lanes::NegMulAdd(k, Lanes::Set(sinemix::kPiB), r);
    const Vector z = Lanes::Mul(r, r);
    Vector p = Lanes::Set(sinemix::kSineCoefficients[7]);
    for (int c = 6; c >= 0; --c) p = Lanes::MulAdd(p, z, Lanes::Set(sinemix::kSineCoefficients[c]));
    return Lanes::FlipSignByParity(Lanes::Mul(r, p), shifted);
}

}  // namespace
}  // namespace brimsol
