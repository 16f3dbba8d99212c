// Plays a wave file written by Brimsol (PCM, mono, 16 bits, 96000 Hz) through SDL2's audio,
// asynchronously. No Qt here: the desktop program and the command line share it.
#pragma once

#include <memory>
#include <string>

namespace brimsol {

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
    /// Stops the playback, if any.
    void Stop();
    /// True while queued samples have not all been played.
    bool IsPlaying() const;
    /// Blocks until the playback has ended.
    void WaitUntilDone();

private:
    struct Device;
    std::unique_ptr<Device> m_device;
};

}  // namespace brimsol
