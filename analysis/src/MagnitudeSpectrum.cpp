// The window's gain is divided out (a sine's bin holds A * sum(w) / 2), so levels are those of
// the sine amplitudes. Peaks are refined by a parabola through the dB levels of the peak bin
// and its neighbours, which for a Hann window places a sine within a few hundredths of a bin
// and its level within a few tenths of a dB.
#include "analysis/MagnitudeSpectrum.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "FftwLibrary.h"
#include "analysis/LevelReport.h"

namespace brimsol {

namespace {

// One FFT of this length yields n / 2 + 1 = 32769 bins.
constexpr std::size_t kSegmentSamples = 65536;
// Caps the transforms per spectrum, so a sound of any length costs at most 64 FFTs.
constexpr std::size_t kMaxSegments = 64;
// Local maxima at or below this level are not reported; minus-infinity bins never pass it.
constexpr double kPeakFloorDbfs = -120.0;
constexpr double kPi = 3.14159265358979323846;

// FFTW's planner is not reentrant; executing a plan is.
std::mutex& PlannerMutex() {
    // A function-local static, so the mutex exists before first use whatever the order of static
    // initialisation, and one lock covers every planner call in the process.
    static std::mutex mutex;
    return mutex;
}

// Destroying a plan also runs under the planner lock, since in FFTW only executing a plan may run
// beside other FFTW calls.
struct PlanDeleter {
    const FftwLibrary* fftw;
    void operator()(fftw_plan_s* plan) const {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftw->DestroyPlan(plan);
    }
};
// Releases buffers from fftw->Malloc through the matching fftw->Free of the same loaded library.
struct FftwFree {
    const FftwLibrary* fftw;
    void operator()(void* p) const { fftw->Free(p); }
};

}  // namespace

// Example: 100000 samples give n = 65536, hop 32768, (34464 / 32768) + 1 = 2 segments and step
// 34464, so starts {0, 34464}; a sound shorter than 65536 gives one segment holding all of it.
MagnitudeSpectrum::Segments MagnitudeSpectrum::SegmentsOf(std::size_t count) {
    Segments result;
    if (count < 4) return result;
    const std::size_t n = std::min(count, kSegmentSamples);
    // Segments overlap by half; a long sound is sampled by kMaxSegments spread evenly.
    const std::size_t hop = std::max<std::size_t>(n / 2, 1);
    // Past the cap of 64 the step grows beyond the hop and segments leave gaps: 60 s at 96 kHz is
    // 5760000 samples, 174 segments before the cap, then a step of about 90388.
    std::size_t segments = (count - n) / hop + 1;
    segments = std::min(segments, kMaxSegments);
    const double step =
        segments > 1 ? static_cast<double>(count - n) / static_cast<double>(segments - 1) : 0.0;
    result.length = n;
    for (std::size_t s = 0; s < segments; ++s) {
        result.starts.push_back(
            static_cast<std::size_t>(std::floor(step * static_cast<double>(s))));
    }
    return result;
}

// Segment s is read in place at layout.starts[s], so samples must hold all count samples.
MagnitudeSpectrum MagnitudeSpectrum::Compute(const std::int16_t* samples, std::size_t count,
                                             double sampleRate) {
    if (count < 4 || samples == nullptr) return MagnitudeSpectrum();
    const Segments layout = SegmentsOf(count);
    return FromSegments(layout, sampleRate,
                        [&](std::size_t s) { return samples + layout.starts[s]; });
}

// Here the segments lie packed, segment s at s * length, in SegmentsOf(count)'s order; the same
// count gives the same layout and so the same spectrum as Compute.
MagnitudeSpectrum MagnitudeSpectrum::ComputeFromSegments(const std::int16_t* segments,
                                                         std::size_t count, double sampleRate) {
    if (count < 4 || segments == nullptr) return MagnitudeSpectrum();
    const Segments layout = SegmentsOf(count);
    return FromSegments(layout, sampleRate,
                        [&](std::size_t s) { return segments + s * layout.length; });
}

MagnitudeSpectrum MagnitudeSpectrum::FromSegments(
    const Segments& layout, double sampleRate,
    const std::function<const std::int16_t*(std::size_t)>& segment) {
    MagnitudeSpectrum spectrum;
    // Load runs Open once per process; on failure its sentence lands in m_error and the spectrum
    // keeps no bins.
    const FftwLibrary* fftw = FftwLibrary::Load(spectrum.m_error);
    if (fftw == nullptr) return spectrum;
    const std::size_t n = layout.length;
    const std::size_t bins = n / 2 + 1;

    // Both buffers come from FFTW's allocator, which aligns them for its vector code: n reals in,
    // n / 2 + 1 complex values out.
    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw->Malloc(sizeof(double) * n)),
                                         FftwFree{fftw});
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw->Malloc(sizeof(fftw_complex) * bins)), FftwFree{fftw});
    // An allocation or planning failure returns a spectrum with no bins.
    if (!in || !out) return spectrum;
    std::unique_ptr<fftw_plan_s, PlanDeleter> plan(nullptr, PlanDeleter{fftw});
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        // FFTW_ESTIMATE chooses a plan without trial runs, so planning is quick and leaves both
        // buffers untouched; the plan is bound to this call's own buffers, so concurrent calls
        // share only the lock.
        plan.reset(fftw->PlanDftR2c1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE));
    }
    if (!plan) return spectrum;

    std::vector<double> window(n);
    double windowSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Periodic Hann window (divides by n, not n - 1); its sum is n / 2, 32768 for n = 65536.
        window[i] =
            0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        windowSum += window[i];
    }

    // Power rather than magnitude is summed, so each bin ends as the RMS of its magnitude over the
    // segments.
    const std::size_t segments = layout.starts.size();
    std::vector<double> power(bins, 0.0);
    for (std::size_t s = 0; s < segments; ++s) {
        const std::int16_t* samples = segment(s);
        // Every segment overwrites the whole input buffer before the plan runs, so nothing carries
        // over between segments.
        for (std::size_t i = 0; i < n; ++i) in.get()[i] = samples[i] * window[i];
        fftw->Execute(plan.get());
        for (std::size_t k = 0; k < bins; ++k) {
            const double re = out.get()[k][0];
            const double im = out.get()[k][1];
            power[k] += re * re + im * im;
        }
    }

    // Example: 1000 samples at 96 kHz make one 1000-sample segment and 96 Hz bins.
    spectrum.m_binWidth = sampleRate / static_cast<double>(n);
    spectrum.m_levels.resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        // Example: a full-scale sine (A = 32767) with n = 65536 puts 32767 * 16384 in its bin;
        // dividing by windowSum / 2 = 16384 leaves 32767, which reads 0 dBFS.
        const double magnitude = std::sqrt(power[k] / static_cast<double>(segments));
        // A sine of amplitude A gives A * windowSum / 2 in its bin; DC and Nyquist hold A * sum.
        const double scale = (k == 0 || 2 * k == n) ? windowSum : windowSum / 2.0;
        spectrum.m_levels[k] = MagnitudeToDbfs(magnitude / scale);
    }
    return spectrum;
}

// Only interior bins are scanned, so DC and the last bin are never reported as peaks.
std::vector<SpectralPeak> MagnitudeSpectrum::StrongestPeaks(std::size_t count) const {
    std::vector<SpectralPeak> peaks;
    const std::vector<double>& l = m_levels;
    for (std::size_t k = 1; k + 1 < l.size(); ++k) {
        // The negated tests also reject NaN; strictly above the left neighbour but only not below
        // the right one means a flat top of two equal bins counts once, at its first bin.
        if (!(l[k] > kPeakFloorDbfs) || !(l[k] > l[k - 1]) || !(l[k] >= l[k + 1])) continue;
        double offset = 0;
        double level = l[k];
        // Interpolation needs finite neighbours; beside a minus-infinity bin the peak stays on the
        // bin itself.
        if (std::isfinite(l[k - 1]) && std::isfinite(l[k + 1])) {
            const double a = l[k - 1], b = l[k], c = l[k + 1];
            const double denominator = a - 2.0 * b + c;
            // Example: levels -10, -6 and -8 give denominator -6, an offset of 0.167 bin towards
            // the louder right neighbour and a level of -5.92 dBFS.
            if (denominator < 0) {
                offset = 0.5 * (a - c) / denominator;
                level = b - 0.25 * (a - c) * offset;
            }
        }
        peaks.push_back(SpectralPeak{(static_cast<double>(k) + offset) * m_binWidth, level});
    }
    // std::sort is not stable, so peaks of equal level may come out in any order.
    std::sort(peaks.begin(), peaks.end(), [](const SpectralPeak& x, const SpectralPeak& y) {
        return x.levelDbfs > y.levelDbfs;
    });
    if (peaks.size() > count) peaks.resize(count);
    return peaks;
}

}  // namespace brimsol
