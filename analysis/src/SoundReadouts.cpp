/*
 * Measures RMS, crest factor and loudness of int16 sound fed block by block: Add folds each block
 * into running totals and, when libebur128 loaded, into its meter, while Result derives the
 * readouts from those totals without resetting them, so it may be called between blocks.
 * MeasureReadouts is the one-block case, and FormatReadoutReport turns the readouts into report
 * lines.
 */
#include "analysis/SoundReadouts.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Ebur128Library.h"
#include "analysis/LevelReport.h"

namespace brimsol {

// Owns the libebur128 state and frees it through the same loaded functions; it exists only while
// the loudness can still be measured.
struct ReadoutMeter::Loudness {
    const Ebur128Library* api = nullptr;
    ebur128_state* state = nullptr;

    ~Loudness() {
        if (state != nullptr) api->Destroy(&state);
    }
};

ReadoutMeter::ReadoutMeter(std::uint32_t sampleRate) {
    // On a load failure Load has already written its sentence into m_loudnessError, and m_loudness
    // stays null, so Add and Result skip the loudness.
    const Ebur128Library* api = Ebur128Library::Load(m_loudnessError);
    if (api == nullptr) return;
    // One channel: libebur128 weighs channel 0 as a front channel, G = 1, as BS.1770 does
    // for mono.
    ebur128_state* state = api->Init(1, sampleRate, EBUR128_MODE_I);
    // When libebur128 rejects the rate, RMS, peak and crest are still measured.
    if (state == nullptr) {
        m_loudnessError = "The loudness cannot be measured at " + std::to_string(sampleRate) +
                          " samples per second.";
        return;
    }
    m_loudness = std::make_unique<Loudness>();
    m_loudness->api = api;
    m_loudness->state = state;
}

ReadoutMeter::~ReadoutMeter() = default;

void ReadoutMeter::Add(const std::int16_t* samples, std::size_t count) {
    // Sums into locals and commits after the loop; s * s is at most 32768 squared, 2^30, which
    // fits an int32.
    std::int32_t peak = m_peak;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t s = samples[i];
        const std::int32_t magnitude = s < 0 ? -s : s;
        if (magnitude > peak) peak = magnitude;
        sum += static_cast<std::uint64_t>(s * s);
    }
    m_peak = peak;
    m_sumOfSquares += sum;
    m_count += count;
    // After a failed add the meter is dropped, so later blocks skip it and Result gives this
    // sentence instead of a loudness over part of the sound.
    if (m_loudness != nullptr && count > 0 &&
        m_loudness->api->AddFramesShort(m_loudness->state, samples, count) != EBUR128_SUCCESS) {
        m_loudness.reset();
        m_loudnessError = "The loudness could not be measured: out of memory.";
    }
}

SoundReadouts ReadoutMeter::Result() const {
    SoundReadouts readouts;
    readouts.sampleCount = m_count;
    // Example: a full-scale sine has rms 32767 / sqrt 2 = 23170, so it reads -3.01 dBFS and its
    // crest 20 log10(32767 / 23170) = 3.01 dB.
    const double rms =
        m_count == 0 ? 0.0 : std::sqrt(static_cast<double>(m_sumOfSquares) / m_count);
    readouts.rmsDbfs = MagnitudeToDbfs(rms);
    // With no samples or only zeros rms is 0, which gives minus infinity above and NaN here.
    readouts.crestDb =
        rms > 0.0 ? 20.0 * std::log10(m_peak / rms) : std::numeric_limits<double>::quiet_NaN();
    if (m_loudness != nullptr) {
        double lufs = 0.0;
        if (m_loudness->api->LoudnessGlobal(m_loudness->state, &lufs) == EBUR128_SUCCESS) {
            readouts.loudnessLufs = lufs;
        } else {
            readouts.loudnessError = "The loudness could not be measured.";
        }
    } else {
        readouts.loudnessError = m_loudnessError;
    }
    return readouts;
}

SoundReadouts MeasureReadouts(const std::int16_t* samples, std::size_t count,
                              std::uint32_t sampleRate) {
    ReadoutMeter meter(sampleRate);
    meter.Add(samples, count);
    return meter.Result();
}

namespace {

std::string FormatLevel(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    // -0.004 rounds to "-0.00": a level of 0.
    if (std::string(text) == "-0.00") return "0.00";
    return text;
}

}  // namespace

std::string FormatReadoutReport(const SoundReadouts& readouts, std::string& error) {
    std::string out;
    out += "rms_dbfs: " + FormatLevel(readouts.rmsDbfs) + "\n";
    out += "crest_db: " + FormatLevel(readouts.crestDb) + "\n";
    if (readouts.loudnessLufs) {
        out += "loudness_lufs: " + FormatLevel(*readouts.loudnessLufs) + "\n";
    } else {
        error += (error.empty() ? "" : " ") + readouts.loudnessError;
    }
    return out;
}

}  // namespace brimsol
