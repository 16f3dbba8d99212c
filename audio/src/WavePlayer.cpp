// SDL pulls samples through a callback on its audio thread. The callback reads the current
// sound under a small mutex; when a sound that does not loop has been handed over, the
// callback gives two more buffers of silence (so that the last samples leave a real device's
// buffer) and then wakes the player's closer thread, which closes the device. Device open and
// close are serialised by a second mutex, never held by the callback.
#include "audio/WavePlayer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "SdlAudio.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr int kDeviceBufferSamples = 4096;           // about 43 ms at 96 kHz
constexpr int kTrailingSilentBuffers = 2;            // let the last samples play out before closing
constexpr double kQuarterTurn = 1.5707963267948966;  // pi / 2

/// Reads the samples of a PCM mono 16-bit 96000 Hz file; false and `error` otherwise.
bool ReadPlayableSamples(const std::string& path, std::vector<std::int16_t>& samples,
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
    std::uint8_t pending = 0;
    bool hasPending = false;
    for (;;) {
        std::uint32_t got = 0;
        const HRESULT hr = file.ReadDataBytes(block.data(), &got);
        if (!Succeeded(hr)) {
            error = path + ": " + file.LastError().Describe();
            return false;
        }
        if (got == 0) break;
        // Low byte first; a block may end in the middle of a sample.
        for (std::uint32_t i = 0; i < got; ++i) {
            if (!hasPending) {
                pending = block[i];
                hasPending = true;
            } else {
                samples.push_back(static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(pending | (block[i] << 8))));
                hasPending = false;
            }
        }
    }
    return true;
}

std::int16_t CrossfadeSample(double from, double to, int k) {
    double fromWeight = 0, toWeight = 0;
    CrossfadeWeights(k, fromWeight, toWeight);
    const double mixed = std::lround(fromWeight * from + toWeight * to);
    return static_cast<std::int16_t>(std::clamp(mixed, -32768.0, 32767.0));
}

std::string FileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CrossfadeWeights(int k, double& fromWeight, double& toWeight) {
    const double angle = kQuarterTurn * (k + 1) / (kCrossfadeSamples + 1);
    fromWeight = std::cos(angle);
    toWeight = std::sin(angle);
}

struct WavePlayer::Impl {
    const SdlAudio* sdl = nullptr;
    bool audioStarted = false;
    std::string outputDevice;

    // Open and close; held by the control calls and the closer thread.
    mutable std::mutex control;
    SDL_AudioDeviceID device = 0;
    std::uint64_t generation = 0;  // counts openings, so the closer never closes a newer one

    // What the callback reads.
    mutable std::mutex stream;
    std::condition_variable ended;
    std::shared_ptr<const SoundBuffer> sound;
    std::shared_ptr<const SoundBuffer> last;  // for Replay
    // A switch: the sound to crossfade into, once ready; then the sound faded out of.
    std::shared_ptr<const SoundBuffer> pending;
    std::shared_ptr<const SoundBuffer> fadeFrom;
    std::uint32_t fadeFromPosition = 0;
    int fadeLeft = 0;  // crossfade samples still to give
    std::string name;
    bool loop = false;
    bool finished = true;  // the sound has been handed over to its end
    int silentBuffers = 0;
    std::uint32_t position = 0;
    std::uint64_t endedGeneration = 0;  // the opening whose sound has played out
    std::uint64_t streamGeneration = 0;
    bool quit = false;
    std::thread closer;

    static void Callback(void* userdata, Uint8* bytes, int length) {
        static_cast<Impl*>(userdata)->Fill(reinterpret_cast<std::int16_t*>(bytes), length / 2);
    }

    /// The samples the current sound can give from `position` on without waiting for its
    /// renderer: up to its end (without a loop), or without limit once it is complete.
    std::uint64_t Available() const {
        const std::uint32_t length = sound->Length();
        const std::uint32_t ready = sound->ReadyCount();
        if (ready >= length) return loop ? UINT64_MAX : length - position;
        return ready > position ? ready - position : 0;
    }

    /// A pending switch starts once the new sound is final where the old one's position
    /// lands in it, for this buffer and the next.
    void MaybeStartSwitch(int count) {
        if (!pending || fadeLeft > 0) return;
        const std::uint32_t length = pending->Length();
        if (length == 0) return;
        const std::uint32_t at = position % length;
        const std::uint64_t need = std::min<std::uint64_t>(length, std::uint64_t{at} + 2 * count);
        if (pending->ReadyCount() < need && !pending->IsComplete()) return;
        fadeFrom = std::move(sound);
        fadeFromPosition = position;
        fadeLeft = kCrossfadeSamples;
        sound = std::move(pending);
        position = at;
    }

    void Fill(std::int16_t* out, int count) {
        std::lock_guard<std::mutex> lock(stream);
        int i = 0;
        if (sound && !finished) {
            MaybeStartSwitch(count);
            // A renderer that has fallen behind is waited for at the position reached, with
            // whole buffers, rather than handing over what little is ready.
            const std::uint64_t available = Available();
            const bool wait = available < static_cast<std::uint64_t>(count) &&
                              sound->ReadyCount() < sound->Length();
            if (!wait) i = Copy(out, count);
        }
        std::fill(out + i, out + count, std::int16_t{0});
        if (finished && sound && endedGeneration != streamGeneration) {
            if (i == 0 && ++silentBuffers > kTrailingSilentBuffers) {
                endedGeneration = streamGeneration;
                ended.notify_all();
            }
        }
    }

    /// Hands over up to `count` samples, crossfading out of the previous sound while a switch
    /// runs; returns how many were written.
    int Copy(std::int16_t* out, int count) {
        int i = 0;
        const std::uint32_t length = sound->Length();
        while (i < count && !finished) {
            if (position >= length) {
                if (loop && length > 0) {
                    position = 0;
                    continue;
                }
                finished = true;
                break;
            }
            if (fadeLeft > 0) {
                const std::uint32_t fromLength = fadeFrom->Length();
                const int k = kCrossfadeSamples - fadeLeft;
                const double from =
                    fromLength == 0 ? 0.0 : fadeFrom->Samples()[fadeFromPosition % fromLength];
                out[i++] = CrossfadeSample(from, sound->Samples()[position], k);
                ++position;
                ++fadeFromPosition;
                if (--fadeLeft == 0) fadeFrom.reset();
            } else {
                const int n = static_cast<int>(std::min<std::uint32_t>(
                    length - position, static_cast<std::uint32_t>(count - i)));
                std::memcpy(out + i, sound->Samples() + position, sizeof(std::int16_t) * n);
                position += static_cast<std::uint32_t>(n);
                i += n;
            }
            if (position >= length && !loop) finished = true;
        }
        return i;
    }

    void CloserLoop() {
        std::unique_lock<std::mutex> lock(stream);
        std::uint64_t handled = 0;
        for (;;) {
            ended.wait(lock, [&] { return quit || endedGeneration != handled; });
            if (quit) return;
            handled = endedGeneration;
            const std::uint64_t which = handled;
            lock.unlock();
            {
                std::lock_guard<std::mutex> hold(control);
                if (generation == which) CloseLocked();
            }
            lock.lock();
        }
    }

    // With `control` held.
    void CloseLocked() {
        if (device != 0) {
            sdl->CloseAudioDevice(device);
            device = 0;
        }
        std::lock_guard<std::mutex> lock(stream);
        sound.reset();
        pending.reset();
        fadeFrom.reset();
        fadeLeft = 0;
        finished = true;
        ended.notify_all();
    }

    bool StartAudio(std::string& error) {
        if (audioStarted) return true;
        sdl = SdlAudio::Load(error);
        if (sdl == nullptr) return false;
        // Audio brings up SDL's event subsystem, which would otherwise take over SIGINT and
        // SIGTERM: Ctrl+C must still end the program that plays.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brimsol");
        if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("cannot start the audio system: ") + sdl->GetError();
            return false;
        }
        audioStarted = true;
        closer = std::thread([this] { CloserLoop(); });
        return true;
    }

    bool Open(std::shared_ptr<const SoundBuffer> next, const std::string& nextName, bool nextLoop,
              std::string& error) {
        std::lock_guard<std::mutex> hold(control);
        if (device != 0) CloseLocked();
        if (!StartAudio(error)) return false;
        {
            std::lock_guard<std::mutex> lock(stream);
            sound = next;
            last = next;
            pending.reset();
            fadeFrom.reset();
            fadeLeft = 0;
            name = nextName;
            loop = nextLoop;
            finished = false;
            silentBuffers = 0;
            position = 0;
            streamGeneration = generation + 1;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kOutputWaveFormat.nSamplesPerSec);
        want.format = AUDIO_S16LSB;
        want.channels = 1;
        want.samples = kDeviceBufferSamples;
        want.callback = &Impl::Callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        const SDL_AudioDeviceID id = sdl->OpenAudioDevice(
            outputDevice.empty() ? nullptr : outputDevice.c_str(), 0, &want, &got, 0);
        if (id == 0) {
            error = std::string("cannot open an audio device: ") + sdl->GetError();
            std::lock_guard<std::mutex> lock(stream);
            sound.reset();
            finished = true;
            return false;
        }
        device = id;
        ++generation;
        sdl->PauseAudioDevice(id, 0);
        return true;
    }
};

WavePlayer::WavePlayer() : m_impl(std::make_unique<Impl>()) {}

WavePlayer::~WavePlayer() {
    Stop();
    if (m_impl->audioStarted) {
        {
            std::lock_guard<std::mutex> lock(m_impl->stream);
            m_impl->quit = true;
            m_impl->ended.notify_all();
        }
        m_impl->closer.join();
        m_impl->sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool WavePlayer::Play(const std::string& path, std::string& error) {
    Stop();
    std::vector<std::int16_t> samples;
    if (!ReadPlayableSamples(path, samples, error)) return false;
    return PlaySound(std::make_shared<const SoundBuffer>(std::move(samples)), FileName(path), false,
                     error);
}

bool WavePlayer::PlaySound(std::shared_ptr<const SoundBuffer> sound, const std::string& name,
                           bool loop, std::string& error) {
    if (!sound) {
        error = "no sound to play";
        return false;
    }
    return m_impl->Open(std::move(sound), name, loop, error);
}

bool WavePlayer::SwitchTo(std::shared_ptr<const SoundBuffer> sound, const std::string& name) {
    if (!sound) return false;
    std::lock_guard<std::mutex> hold(m_impl->control);
    if (m_impl->device == 0) return false;
    std::lock_guard<std::mutex> lock(m_impl->stream);
    if (m_impl->finished) return false;
    m_impl->pending = sound;
    m_impl->last = std::move(sound);
    m_impl->name = name;
    m_impl->silentBuffers = 0;
    return true;
}

bool WavePlayer::Replay(std::string& error) {
    std::shared_ptr<const SoundBuffer> last;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_impl->stream);
        last = m_impl->last;
        name = m_impl->name;
    }
    if (!last) {
        error = "nothing has been played yet";
        return false;
    }
    return PlaySound(std::move(last), name, false, error);
}

bool WavePlayer::CanReplay() const {
    std::lock_guard<std::mutex> lock(m_impl->stream);
    return m_impl->last != nullptr;
}

void WavePlayer::Stop() {
    std::lock_guard<std::mutex> hold(m_impl->control);
    if (m_impl->device != 0) m_impl->CloseLocked();
}

bool WavePlayer::IsPlaying() const {
    std::lock_guard<std::mutex> hold(m_impl->control);
    if (m_impl->device == 0) return false;
    std::lock_guard<std::mutex> lock(m_impl->stream);
    return !m_impl->finished;
}

bool WavePlayer::IsDeviceOpen() const {
    std::lock_guard<std::mutex> hold(m_impl->control);
    return m_impl->device != 0;
}

void WavePlayer::WaitUntilDone() {
    std::unique_lock<std::mutex> lock(m_impl->stream);
    if (m_impl->loop) return;
    m_impl->ended.wait(lock, [this] { return m_impl->sound == nullptr; });
}

PlaybackState WavePlayer::State() const {
    std::lock_guard<std::mutex> hold(m_impl->control);
    std::lock_guard<std::mutex> lock(m_impl->stream);
    PlaybackState state;
    state.playing = m_impl->device != 0 && !m_impl->finished;
    state.looping = m_impl->loop;
    state.name = m_impl->name;
    state.position = m_impl->position;
    const auto& sound = m_impl->sound ? m_impl->sound : m_impl->last;
    state.length = sound ? sound->Length() : 0;
    return state;
}

std::vector<std::string> WavePlayer::OutputDevices(std::string& error) {
    std::lock_guard<std::mutex> hold(m_impl->control);
    std::vector<std::string> names;
    if (!m_impl->StartAudio(error)) return names;
    const int count = m_impl->sdl->GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = m_impl->sdl->GetAudioDeviceName(i, 0);
        if (name != nullptr) names.emplace_back(name);
    }
    return names;
}

void WavePlayer::SetOutputDevice(const std::string& name) {
    std::lock_guard<std::mutex> hold(m_impl->control);
    m_impl->outputDevice = name;
}

const std::string& WavePlayer::OutputDevice() const {
    return m_impl->outputDevice;
}

}  // namespace brimsol
