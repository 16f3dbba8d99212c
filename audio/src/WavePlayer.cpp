// Playback through SDL2's queued audio: the whole data chunk is read into memory and queued
// on a device opened with the file's own format, so the device receives the samples
// unchanged. The SDL audio subsystem is started by the first Play and ended with the player.
#include "audio/WavePlayer.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr int kDeviceBufferSamples = 4096;  // about 43 ms at 96 kHz
constexpr auto kPollInterval = std::chrono::milliseconds(5);

/// Reads the data bytes of a PCM mono 16-bit 96000 Hz file; false and `error` otherwise.
bool ReadPlayableData(const std::string& path, std::vector<std::uint8_t>& data,
                      std::string& error) {
    CRiffWaveFile file;
    if (!Succeeded(file.OpenWave(path.c_str(), nullptr, kWaveModeRead))) {
        error = path + ": " + file.LastError().Describe();
        return false;
    }
    const WaveFormatEx format = file.FormatRecord();
    if (format.wFormatTag != kOutputWaveFormat.wFormatTag ||
        format.nChannels != kOutputWaveFormat.nChannels ||
        format.nSamplesPerSec != kOutputWaveFormat.nSamplesPerSec ||
        format.wBitsPerSample != kOutputWaveFormat.wBitsPerSample) {
        error = path + ": unsupported format (only PCM, mono, 16 bits, 96000 Hz plays)";
        return false;
    }
    std::vector<std::uint8_t> block(kMaxWaveReadBytes);
    for (;;) {
        std::uint32_t got = 0;
        const HRESULT hr = file.ReadDataBytes(block.data(), &got);
        if (!Succeeded(hr)) {
            error = path + ": " + file.LastError().Describe();
            return false;
        }
        if (got == 0) break;
        data.insert(data.end(), block.begin(), block.begin() + got);
    }
    data.resize(data.size() & ~static_cast<std::size_t>(1));  // whole samples only
    return true;
}

}  // namespace

struct WavePlayer::Device {
    bool audioStarted = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};

    void Close() {
        if (id != 0) {
            SDL_CloseAudioDevice(id);
            id = 0;
        }
    }
};

WavePlayer::WavePlayer() : m_device(std::make_unique<Device>()) {}

WavePlayer::~WavePlayer() {
    Stop();
    if (m_device->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WavePlayer::Play(const std::string& path, std::string& error) {
    Stop();
    std::vector<std::uint8_t> data;
    if (!ReadPlayableData(path, data, error)) return false;

    if (!m_device->audioStarted) {
        // Audio brings up SDL's event subsystem, which would otherwise take over SIGINT and
        // SIGTERM: Ctrl+C must still end the program that plays.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brimsol");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("cannot start the audio system: ") + SDL_GetError();
            return false;
        }
        m_device->audioStarted = true;
    }

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputWaveFormat.nSamplesPerSec);
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = kDeviceBufferSamples;
    want.callback = nullptr;  // queued audio
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &m_device->spec, 0);
    if (id == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        return false;
    }
    m_device->id = id;
    if (!data.empty() && SDL_QueueAudio(id, data.data(), static_cast<Uint32>(data.size())) != 0) {
        error = std::string("cannot queue the sound: ") + SDL_GetError();
        m_device->Close();
        return false;
    }
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void WavePlayer::Stop() {
    m_device->Close();
}

bool WavePlayer::IsPlaying() const {
    return m_device->id != 0 && SDL_GetQueuedAudioSize(m_device->id) > 0;
}

void WavePlayer::WaitUntilDone() {
    if (m_device->id == 0) return;
    while (SDL_GetQueuedAudioSize(m_device->id) > 0) std::this_thread::sleep_for(kPollInterval);
    // The last samples taken from the queue are still in the device's buffer.
    const int rate = m_device->spec.freq > 0 ? m_device->spec.freq
                                             : static_cast<int>(kOutputWaveFormat.nSamplesPerSec);
    const auto bufferTime = std::chrono::milliseconds(1000LL * m_device->spec.samples / rate);
    std::this_thread::sleep_for(bufferTime * 2);
    Stop();
}

}  // namespace brimsol
