#include "design/LowestPeak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "design/PhaseScheme.h"
#include "render/MixBuffer.h"
#include "render/RenderVoice.h"

// The method. The peak of a period is a maximum over samples, which is not smooth in the
// phases; the search therefore works on smooth stand-ins for it and lets the renderer judge.
//
// 1. The period's samples are modelled in double precision: s_j = sum_k w_k sin(2 pi j / Y_k
//    + phi_k), with Y_k the partial's period in samples (as RenderVoice computes it) and w_k
//    the partial's share of the summed amplitudes. The sines and cosines of the arguments
//    without the phases are computed once; a phase change then costs K * M multiply-adds
//    (K sounding partials, M samples in the period) and no sine at all.
// 2. From Schroeder's phases for the row's amplitudes, a few rounds of clipping and
//    projection (Van der Ouderaa, Schoukens and Renneboog's crest-factor algorithm): the
//    modelled period is clipped at a level below its peak, and each partial takes the phase
//    of the clipped signal's component at its frequency (its projection on the partial's sine
//    and cosine). This flattens the envelope quickly.
// 3. Then the L^p norm of the period, (sum_j |s_j|^p)^(1/p), which tends to the peak as p grows
//    and is smooth for even p, is lowered by gradient descent with a step that grows after a
//    success and shrinks after a failure, for p = 4, 8, ... 512 in turn, each stage starting
//    where the last ended (Guillaume's L^p approach, here with plain gradient steps).
// 4. The result is rendered with RenderVoice over one period (scaled so that the largest
//    possible sum is kMeasureSum, so that rounding to whole samples costs little resolution
//    and nothing saturates) and kept where its rendered peak lies below Schroeder's. Last, a
//    coordinate search on the rendered peak itself: each phase in turn is moved by +-delta and
//    kept where the rendered peak falls, for shrinking deltas. The result is never worse, by
//    the renderer's own measure, than Schroeder's phases.
//
// Every count is fixed, so the search takes the same steps on every run. On 25 equal
// harmonics it reaches a crest factor of about 2.8 dB, against Schroeder's 5.6 dB; more starts
// (seeded random phases) and more rounds of clipping found nothing lower there.

namespace brimsol {

namespace {

// One period is measured at no fewer points than this, and at no fewer than this many per
// cycle of the highest partial (N + 24): a sum of sines of at most h cycles per period, taken
// at M > 2h evenly spaced points, peaks between them at most 1 / cos(pi h / M) above their
// largest magnitude, here 1 / cos(pi / 40): 0.3 %, 0.03 dB.
constexpr std::uint32_t kFewestPeriodPoints = 1024;
constexpr std::uint32_t kPointsPerHighestCycle = 40;
// The largest sum the measured period can reach: high enough that whole samples resolve the
// peak to about 0.001 dB, low enough that nothing saturates at 32767.
constexpr double kMeasureSum = 30000.0;
// Rounds of clipping and projection, and the clip level against the peak.
constexpr int kClipRounds = 20;
constexpr double kClipLevel = 0.85;
// The L^p stages: p = 4, 8, ... kLastPower, each of at most kStepsPerPower steps.
constexpr int kLastPower = 512;
constexpr int kStepsPerPower = 150;
constexpr double kFirstStep = 0.05;  // radians
constexpr double kSmallestStep = 1e-6;
// The coordinate search on the rendered peak: these deltas, each swept until nothing improves
// or kSweepsPerDelta sweeps have passed.
constexpr double kDeltas[] = {0.02, 0.006, 0.002};
constexpr int kSweepsPerDelta = 3;

// Where one period is measured: the frequencies the renderer is given and the samples it
// renders.
struct PeriodGrid {
    PartialValues frequencies{};
    std::uint32_t samples = 0;
};

// The number of evenly spaced points at which a period is measured where the row's own
// samples do not repeat: a power of two, so that the stand-in frequencies are exact.
std::uint32_t StandInPeriod(std::int32_t harmonicN) {
    const std::uint64_t least = std::max<std::uint64_t>(
        kFewestPeriodPoints, std::uint64_t{kPointsPerHighestCycle} *
                                 (static_cast<std::uint64_t>(harmonicN) + kHarmonicCount - 1));
    std::uint32_t points = kFewestPeriodPoints;
    while (points < least) points *= 2;
    return points;
}

PeriodGrid ChoosePeriod(const RowPartials& partials, std::int32_t harmonicN) {
    const double n = static_cast<double>(harmonicN);
    const double f0 = partials.frequencies[0];
    const std::uint32_t standIn = StandInPeriod(harmonicN);
    PeriodGrid grid;
    if (f0 > 0.0 && std::isfinite(f0)) {
        // A whole period of no more samples than the stand-in's: the file repeats these
        // samples. A longer one holds the period's shape about as densely as the stand-in.
        const double period = static_cast<double>(kSampleRate) * n / f0;
        if (period >= 1.0 && period <= standIn && period == std::floor(period)) {
            grid.frequencies = partials.frequencies;
            grid.samples = static_cast<std::uint32_t>(period);
            return grid;
        }
    }
    // A main frequency whose fundamental has a period of `standIn` samples; its partials then
    // lie at whole fractions of it, as the row's lie at fractions of its own period.
    const double f = static_cast<double>(kSampleRate) * n / standIn;
    for (int k = 0; k < kHarmonicCount; ++k) {
        const double harmonic = static_cast<double>(static_cast<std::int64_t>(harmonicN) + k);
        grid.frequencies[k] = (harmonic * f) / n;
    }
    grid.samples = standIn;
    return grid;
}

// One period rendered with RenderVoice: its peak and its RMS, in sample units.
class PeriodRenderer {
public:
    PeriodRenderer(const PeriodGrid& grid, const PartialValues& amplitudes)
            : m_grid(grid), m_amplitudes(amplitudes), m_samples(grid.samples) {}

    std::int32_t Peak(const PartialValues& phases) {
        Render(phases);
        std::int32_t peak = 0;
        for (const std::int16_t s : m_samples) peak = std::max(peak, std::abs(std::int32_t{s}));
        return peak;
    }

    double CrestDb(const PartialValues& phases) {
        const std::int32_t peak = Peak(phases);
        double sum = 0.0;
        for (const std::int16_t s : m_samples) sum += static_cast<double>(s) * s;
        if (peak == 0 || sum == 0.0) return 0.0;
        return 20.0 * std::log10(peak / std::sqrt(sum / m_samples.size()));
    }

    int Renders() const { return m_renders; }

private:
    void Render(const PartialValues& phases) {
        std::fill(m_samples.begin(), m_samples.end(), std::int16_t{0});
        MixBuffer mix{m_samples.data(), static_cast<std::uint32_t>(m_samples.size())};
        VoiceParams voice;
        voice.harmonicCount = kHarmonicCount;
        voice.frequencies = m_grid.frequencies.data();
        voice.amplitudes = m_amplitudes.data();
        voice.phases = phases.data();
        voice.volumeAdjust = 1.0;
        RenderVoice(mix, voice);
        ++m_renders;
    }

    const PeriodGrid& m_grid;
    const PartialValues& m_amplitudes;
    std::vector<std::int16_t> m_samples;
    int m_renders = 0;
};

// The double-precision model of a period over the sounding partials (step 1 above).
class PeriodModel {
public:
    PeriodModel(const PeriodGrid& grid, const std::vector<int>& sounding,
                const PartialValues& weights)
            : m_samples(grid.samples), m_count(sounding.size()) {
        m_weights.reserve(m_count);
        m_sines.resize(m_count * m_samples);
        m_cosines.resize(m_count * m_samples);
        for (std::size_t p = 0; p < m_count; ++p) {
            const int k = sounding[p];
            m_weights.push_back(weights[k]);
            const double period = static_cast<double>(kSampleRate) / grid.frequencies[k];
            for (std::size_t j = 0; j < m_samples; ++j) {
                const double x = static_cast<double>(j) / period;
                m_sines[p * m_samples + j] = std::sin((x + x) * std::numbers::pi);
                m_cosines[p * m_samples + j] = std::cos((x + x) * std::numbers::pi);
            }
        }
        m_signal.resize(m_samples);
        m_work.resize(m_samples);
    }

    std::size_t Count() const { return m_count; }

    // s_j for the phases of the sounding partials; returns the peak |s_j|.
    double Evaluate(const std::vector<double>& phases) {
        std::fill(m_signal.begin(), m_signal.end(), 0.0);
        for (std::size_t p = 0; p < m_count; ++p) {
            const double a = m_weights[p] * std::cos(phases[p]);
            const double b = m_weights[p] * std::sin(phases[p]);
            const double* s = &m_sines[p * m_samples];
            const double* c = &m_cosines[p * m_samples];
            for (std::size_t j = 0; j < m_samples; ++j) m_signal[j] += a * s[j] + b * c[j];
        }
        double peak = 0.0;
        for (const double v : m_signal) peak = std::max(peak, std::abs(v));
        return peak;
    }

    // One round of clipping and projection (step 2).
    void ClipAndProject(std::vector<double>& phases) {
        const double level = kClipLevel * Evaluate(phases);
        for (double& v : m_signal) v = std::clamp(v, -level, level);
        for (std::size_t p = 0; p < m_count; ++p) {
            const double* s = &m_sines[p * m_samples];
            const double* c = &m_cosines[p * m_samples];
            double alpha = 0.0, beta = 0.0;
            for (std::size_t j = 0; j < m_samples; ++j) {
                alpha += m_signal[j] * s[j];
                beta += m_signal[j] * c[j];
            }
            // w (S cos phi + C sin phi): the phase whose sine and cosine weights match.
            if (alpha != 0.0 || beta != 0.0) phases[p] = std::atan2(beta, alpha);
        }
    }

    // sum_j (s_j / scale)^p for p a power of two, 2 or more, and its gradient in the phases.
    double PowerSum(const std::vector<double>& phases, int power, double scale,
                    std::vector<double>* gradient) {
        Evaluate(phases);
        double sum = 0.0;
        for (std::size_t j = 0; j < m_samples; ++j) {
            const double u = m_signal[j] / scale;
            double up = u * u;  // u^2, squared until u^power
            for (int q = 2; q < power; q *= 2) up *= up;
            sum += up;
            m_work[j] = u != 0.0 ? up / u : 0.0;  // u^(power - 1)
        }
        if (gradient != nullptr) {
            gradient->assign(m_count, 0.0);
            for (std::size_t p = 0; p < m_count; ++p) {
                const double* s = &m_sines[p * m_samples];
                const double* c = &m_cosines[p * m_samples];
                double alongCos = 0.0, alongSin = 0.0;
                for (std::size_t j = 0; j < m_samples; ++j) {
                    alongCos += m_work[j] * c[j];
                    alongSin += m_work[j] * s[j];
                }
                // d s_j / d phi = w (C_j cos phi - S_j sin phi)
                (*gradient)[p] = m_weights[p] *
                                 (alongCos * std::cos(phases[p]) - alongSin * std::sin(phases[p]));
            }
        }
        return sum;
    }

    // Step 3: the L^p descent for p = 4 ... kLastPower.
    void LowerPowerNorms(std::vector<double>& phases) {
        std::vector<double> gradient, trial(m_count);
        for (int power = 4; power <= kLastPower; power *= 2) {
            const double scale = Evaluate(phases);
            if (scale == 0.0) return;
            double value = PowerSum(phases, power, scale, &gradient);
            double step = kFirstStep;
            for (int i = 0; i < kStepsPerPower && step > kSmallestStep; ++i) {
                double largest = 0.0;
                for (const double g : gradient) largest = std::max(largest, std::abs(g));
                if (largest == 0.0) break;
                for (std::size_t p = 0; p < m_count; ++p)
                    trial[p] = phases[p] - step * gradient[p] / largest;
                const double tried = PowerSum(trial, power, scale, nullptr);
                if (tried < value) {
                    phases = trial;
                    value = PowerSum(phases, power, scale, &gradient);
                    step = std::min(step * 2.0, 0.5);
                } else {
                    step *= 0.25;
                }
            }
        }
    }

private:
    std::size_t m_samples;
    std::size_t m_count;
    std::vector<double> m_weights;
    std::vector<double> m_sines, m_cosines;  // [partial * samples + j]
    std::vector<double> m_signal, m_work;
};

}  // namespace

LowestPeakResult FindLowestPeakPhases(const RowPartials& partials, std::int32_t harmonicN) {
    LowestPeakResult result;
    std::vector<int> sounding;
    double sum = 0.0;
    for (int k = 0; k < kHarmonicCount; ++k) {
        if (Sounds(partials.amplitudes[k])) {
            sounding.push_back(k);
            sum += partials.amplitudes[k];
        }
    }
    if (sounding.size() < 2 || !std::isfinite(sum)) {
        for (const int k : sounding) result.phases[k] = 0.0;
        return result;
    }

    const PeriodGrid grid = ChoosePeriod(partials, harmonicN);
    PartialValues measured{}, weights{};
    for (const int k : sounding) {
        weights[k] = partials.amplitudes[k] / sum;
        measured[k] = weights[k] * kMeasureSum;
    }
    PeriodRenderer renderer(grid, measured);
    PeriodModel model(grid, sounding, weights);

    // The start: Schroeder's phases for these amplitudes.
    const PhaseSet schroeder =
        SchemePhases(PhaseScheme{PhaseSchemeKind::SchroederMinus}, partials, harmonicN);
    PartialValues best{};
    for (const int k : sounding) best[k] = *schroeder[k];
    result.schroederCrestDb = renderer.CrestDb(best);
    std::int32_t bestPeak = renderer.Peak(best);

    std::vector<double> phases(sounding.size());
    for (std::size_t p = 0; p < sounding.size(); ++p) phases[p] = best[sounding[p]];
    for (int round = 0; round < kClipRounds; ++round) model.ClipAndProject(phases);
    model.LowerPowerNorms(phases);
    PartialValues candidate{};
    for (std::size_t p = 0; p < sounding.size(); ++p) candidate[sounding[p]] = WrapPhase(phases[p]);
    const std::int32_t peak = renderer.Peak(candidate);
    if (peak < bestPeak) {
        bestPeak = peak;
        best = candidate;
    }

    // Step 4's coordinate search on the rendered peak.
    for (const double delta : kDeltas) {
        for (int sweep = 0; sweep < kSweepsPerDelta; ++sweep) {
            bool improved = false;
            for (const int k : sounding) {
                for (const double sign : {1.0, -1.0}) {
                    PartialValues trial = best;
                    trial[k] = WrapPhase(best[k] + sign * delta);
                    const std::int32_t peak = renderer.Peak(trial);
                    if (peak < bestPeak) {
                        bestPeak = peak;
                        best = trial;
                        improved = true;
                        break;
                    }
                }
            }
            if (!improved) break;
        }
    }

    for (const int k : sounding) result.phases[k] = best[k];
    result.crestDb = renderer.CrestDb(best);
    result.renders = renderer.Renders();
    return result;
}

double MeasurePeriodCrestDb(const RowPartials& partials, std::int32_t harmonicN) {
    double sum = 0.0;
    for (const double a : partials.amplitudes) {
        if (Sounds(a)) sum += a;
    }
    if (sum == 0.0 || !std::isfinite(sum)) return 0.0;
    PartialValues measured{};
    for (int k = 0; k < kHarmonicCount; ++k) {
        if (Sounds(partials.amplitudes[k]))
            measured[k] = partials.amplitudes[k] / sum * kMeasureSum;
    }
    const PeriodGrid grid = ChoosePeriod(partials, harmonicN);
    PeriodRenderer renderer(grid, measured);
    return renderer.CrestDb(partials.phases);
}

}  // namespace brimsol
