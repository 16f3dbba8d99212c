// Phase schemes: the start phases of a row's partials by rule rather than typed one by one.
// Phases are in radians, wrapped into [0, 2 pi], as the phase columns take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/RowPartials.h"

namespace brimsol {

enum class PhaseSchemeKind {
    Sine,            // every phase 0
    Cosine,          // every phase pi / 2
    Alternating,     // 0, pi / 2, 0, pi / 2, ... from partial 1
    Random,          // uniform in [0, 2 pi) from a seed, the same phases for the same seed
    SchroederPlus,   // Schroeder's low-peak phases for the amplitudes, chirping one way
    SchroederMinus,  // the same with the opposite sign, chirping the other way
    Newman,          // pi (m - 1)^2 / M over the M sounding partials
    LowestPeak,      // searched for the lowest rendered peak (LowestPeak.h)
};

struct PhaseScheme {
    PhaseSchemeKind kind = PhaseSchemeKind::Sine;
    std::uint64_t seed = 0;  // Random only

    bool operator==(const PhaseScheme&) const = default;
};

/// The schemes as the command line names them, for messages.
inline constexpr char kPhaseSchemeNames[] =
    "sine, cosine, alternating, random:SEED, schroeder+, schroeder-, newman, lowest-peak";

/// The scheme named by `text`: one of kPhaseSchemeNames (ASCII case ignored), SEED a decimal
/// number from 0 to 2^64 - 1. Nothing for any other text, "random" without a seed included.
std::optional<PhaseScheme> ParsePhaseScheme(std::string_view text);
/// The name ParsePhaseScheme reads back: "schroeder+", "random:42".
std::string PhaseSchemeText(const PhaseScheme& scheme);

/// The scheme's phases for a row of `partials` with the harmonic number `harmonicN`:
/// - Sine, Cosine, Alternating and Random give every partial a phase, whatever its amplitude
///   (Random draws them in partial order, so a seed gives the same phases to every row).
/// - Schroeder+, Schroeder-, Newman and Lowest Peak give a phase to each partial that sounds
///   (amplitude above 0) and leave the silent ones as they are. Schroeder's formula for an
///   arbitrary spectrum: with p_j = a_j^2 / sum a^2 the partials' shares of the power,
///   phi_k = +-2 pi sum_{j<k} (k - j) p_j (k, j partial numbers; silent partials have p = 0),
///   so equal amplitudes give +-pi k (k - 1) / M. Schroeder- is Schroeder's own sign.
///   Newman: pi (m - 1)^2 / M for the m-th of the M sounding partials.
/// Partials are taken as sine partials: the phases of a shaped row are stored all the same,
/// and unused while it stays shaped.
PhaseSet SchemePhases(const PhaseScheme& scheme, const RowPartials& partials,
                      std::int32_t harmonicN);

}  // namespace brimsol
