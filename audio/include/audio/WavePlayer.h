// Plays sounds through SDL2's audio, asynchronously: a wave file written by Brimsol (PCM,
// mono, 16 bits, 96000 Hz) or a sound in memory, once or in a loop. SDL2 is loaded only when
// something is played; the device is closed once a sound has played to its end. No Qt here:
// the desktop program and the command line share it. Positions are samples at 96 kHz.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundBuffer.h"

namespace brimsol {

/// A switch between two sounds crossfades over this many samples (10 ms).
constexpr int kCrossfadeSamples = 960;

/// The equal-power weights of the k-th crossfade sample (0 <= k < kCrossfadeSamples): the sound
/// faded out is weighted cos(a), the sound faded in sin(a), a = pi/2 * (k + 1) / (kCrossfadeSamples
/// + 1); the sample handed over is the weighted sum rounded to the nearest integer (halves away
/// from zero) and clamped to int16.
void CrossfadeWeights(int k, double& fromWeight, double& toWeight);

struct PlaybackState {
    bool playing = false;  // a sound is being handed to the device
    bool looping = false;
    std::string name;            // what is playing, or what played last
    std::uint32_t position = 0;  // samples handed to the device so far
    std::uint32_t length = 0;    // samples in the sound
};

class WavePlayer {
public:
    WavePlayer();
    /// Stops what is playing and closes the audio device.
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    /// Starts playing the file at `path` and returns at once; a playback still running is
    /// replaced. False, with `error` saying why (no audio device, unreadable file, ...),
    /// when nothing can be played.
    bool Play(const std::string& path, std::string& error);
    /// Starts playing `sound` (shared, never changed by the player) under `name`, once or in a
    /// loop. Replaces a running playback. When the player catches up with a sound still being
    /// rendered it holds its position, giving the device whole buffers of silence, until a
    /// whole buffer (or the rest of the sound) is ready; it never hands over part of a buffer
    /// and then silence.
    bool PlaySound(std::shared_ptr<const SoundBuffer> sound, const std::string& name, bool loop,
                   std::string& error);
    /// While playing, switches to `sound` at the same time position (modulo its length),
    /// keeping the loop setting: as soon as `sound` is final from that position for a whole
    /// device buffer, the old sound is crossfaded into it over kCrossfadeSamples; until then
    /// the old sound goes on. The state names `sound` at once. Otherwise does nothing and
    /// returns false.
    bool SwitchTo(std::shared_ptr<const SoundBuffer> sound, const std::string& name);
    /// Plays the last sound again from its start, once, also when it looped before. False with
    /// `error` when there is none.
    bool Replay(std::string& error);
    /// True when there is a last sound that Replay can play.
    bool CanReplay() const;
    /// Stops the playback, if any, and closes the device.
    void Stop();
    /// True while the sound has not all been played.
    bool IsPlaying() const;
    /// True while the audio device is open.
    bool IsDeviceOpen() const;
    /// Blocks until the playback has ended and the device is closed; returns at once when
    /// nothing plays or the sound loops.
    void WaitUntilDone();
    PlaybackState State() const;

    /// The output devices SDL offers (loading SDL if needed); empty when it names none or
    /// cannot start, with `error` saying why in the latter case.
    std::vector<std::string> OutputDevices(std::string& error);
    /// The device the next playback opens, by name as OutputDevices gives it; empty for the
    /// system's default.
    void SetOutputDevice(const std::string& name);
    const std::string& OutputDevice() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace brimsol
