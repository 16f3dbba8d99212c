/*
 * Turns scheme text such as "random:42" into a PhaseScheme and back, and computes one phase per
 * partial of a row for a scheme. The kNames table links each name to its kind and is read both
 * ways: by name when parsing, by kind when printing. SchemePhases dispatches on the kind. Sine,
 * cosine, alternating and random set every partial. Schroeder and Newman set only the sounding
 * partials, and the lowest-peak scheme hands the whole row to FindLowestPeakPhases.
 */
#include "design/PhaseScheme.h"

#include <charconv>
#include <numbers>
#include <random>

#include "design/LowestPeak.h"

namespace brimsol {

namespace {

constexpr double kPi = std::numbers::pi;

struct SchemeName {
    const char* name;
    PhaseSchemeKind kind;
};

constexpr SchemeName kNames[] = {
    {"sine", PhaseSchemeKind::Sine},
    {"cosine", PhaseSchemeKind::Cosine},
    {"alternating", PhaseSchemeKind::Alternating},
    {"random", PhaseSchemeKind::Random},
    {"schroeder+", PhaseSchemeKind::SchroederPlus},
    {"schroeder-", PhaseSchemeKind::SchroederMinus},
    {"newman", PhaseSchemeKind::Newman},
    {"lowest-peak", PhaseSchemeKind::LowestPeak},
};
// The seed is whatever follows the first colon. Only "random" takes one, and any other name with a
// colon is refused.
constexpr char kSeedSeparator = ':';

// Folds only ASCII A-Z, so "Schroeder+" matches "schroeder+". All other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A uniform phase in [0, 2 pi) from 53 random bits: the same on every standard library, which
// std::uniform_real_distribution is not.
double PhaseFromBits(std::uint64_t bits) {
    // Shifting right by 11 keeps the top 53 bits, an integer below 2^53. Times 2^-53 this lies in
    // [0, 1). For example, all ones gives (2^53 - 1) / 2^53 of a turn.
    constexpr double kUnit = 1.0 / 9007199254740992.0;  // 2^-53
    return static_cast<double>(bits >> 11) * kUnit * (2.0 * kPi);
}

// Schroeder's phases: phase_k = sign * 2 pi * sum over j < k of (k - j) * p_j, with p_j partial
// j's share of the total power. With two equal partials, p_0 = 0.5, so partial 1 gets +-pi, which
// wraps to pi, and partial 0 gets 0.
PhaseSet SchroederPhases(const PartialValues& amplitudes, double sign) {
    double power = 0.0;
    for (const double a : amplitudes) {
        if (Sounds(a)) power += a * a;
    }
    PhaseSet phases;
    // The negated test also catches NaN. With no sounding partial, the default set is returned.
    if (!(power > 0.0)) return phases;
    for (int k = 0; k < kHarmonicCount; ++k) {
        if (!Sounds(amplitudes[k])) continue;
        double sum = 0.0;
        for (int j = 0; j < k; ++j) {
            if (Sounds(amplitudes[j])) sum += (k - j) * (amplitudes[j] * amplitudes[j] / power);
        }
        phases[k] = WrapPhase(sign * 2.0 * kPi * sum);
    }
    return phases;
}

// The m-th sounding partial, counting from 0 over sounding partials only, gets pi m^2 / count.
// With count 4 this gives 0, pi/4, pi and 9pi/4, which wraps to pi/4. With count 0 the loop sets
// nothing, so nothing is divided.
PhaseSet NewmanPhases(const PartialValues& amplitudes) {
    int count = 0;
    for (const double a : amplitudes) count += Sounds(a) ? 1 : 0;
    PhaseSet phases;
    int m = 0;
    for (int k = 0; k < kHarmonicCount; ++k) {
        if (!Sounds(amplitudes[k])) continue;
        phases[k] = WrapPhase(kPi * (static_cast<double>(m) * m) / count);
        ++m;
    }
    return phases;
}

}  // namespace

std::optional<PhaseScheme> ParsePhaseScheme(std::string_view text) {
    std::string_view name = text;
    std::string_view seed;
    const std::size_t colon = text.find(kSeedSeparator);
    if (colon != std::string_view::npos) {
        name = text.substr(0, colon);
        seed = text.substr(colon + 1);
    }
    for (const SchemeName& entry : kNames) {
        if (!EqualsIgnoringCase(name, entry.name)) continue;
        PhaseScheme scheme{entry.kind};
        const bool random = entry.kind == PhaseSchemeKind::Random;
        // A seed is required exactly when the name is "random": "random" alone and "sine:3" are
        // both refused.
        if (random != (colon != std::string_view::npos)) return std::nullopt;
        if (random) {
            // Digits only, so a sign, a space or a second colon is refused. from_chars then
            // refuses a value too large for the seed's type.
            if (seed.empty() || seed.find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            const auto got = std::from_chars(seed.data(), seed.data() + seed.size(), scheme.seed);
            if (got.ec != std::errc() || got.ptr != seed.data() + seed.size()) return std::nullopt;
        }
        return scheme;
    }
    return std::nullopt;
}

// Prints the name for the kind, plus the seed for random. "RANDOM:007" parses and prints back as
// "random:7". A kind not in the table gives an empty string.
std::string PhaseSchemeText(const PhaseScheme& scheme) {
    for (const SchemeName& entry : kNames) {
        if (entry.kind != scheme.kind) continue;
        std::string text = entry.name;
        if (scheme.kind == PhaseSchemeKind::Random)
            text += kSeedSeparator + std::to_string(scheme.seed);
        return text;
    }
    return std::string();
}

PhaseSet SchemePhases(const PhaseScheme& scheme, const RowPartials& partials,
                      std::int32_t harmonicN) {
    PhaseSet phases;
    switch (scheme.kind) {
        case PhaseSchemeKind::Sine:
            phases.fill(0.0);
            break;
        case PhaseSchemeKind::Cosine:
            phases.fill(kPi / 2.0);
            break;
        case PhaseSchemeKind::Alternating:
            // Even k, the main partial included, takes sine phase and odd k takes cosine phase.
            for (int k = 0; k < kHarmonicCount; ++k) phases[k] = k % 2 == 0 ? 0.0 : kPi / 2.0;
            break;
        case PhaseSchemeKind::Random: {
            std::mt19937_64 bits(scheme.seed);  // the standard fixes its sequence exactly
            // Each partial takes one draw in order, sounding or not. A partial's phase therefore
            // depends only on the seed and its index.
            for (int k = 0; k < kHarmonicCount; ++k) phases[k] = PhaseFromBits(bits());
            break;
        }
        case PhaseSchemeKind::SchroederPlus:
            phases = SchroederPhases(partials.amplitudes, 1.0);
            break;
        case PhaseSchemeKind::SchroederMinus:
            phases = SchroederPhases(partials.amplitudes, -1.0);
            break;
        case PhaseSchemeKind::Newman:
            phases = NewmanPhases(partials.amplitudes);
            break;
        case PhaseSchemeKind::LowestPeak:
            // Runs the full search and keeps only its phases; the crest figures it also returns
            // are dropped.
            phases = FindLowestPeakPhases(partials, harmonicN).phases;
            break;
    }
    return phases;
}

}  // namespace brimsol
