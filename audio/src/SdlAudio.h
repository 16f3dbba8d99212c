// The few SDL2 audio functions the player uses, resolved from libSDL2-2.0.so.0 when playback
// is first asked for, so that a program that never plays loads no SDL at all.
#pragma once

#include <SDL.h>

#include <string>

namespace brimsol {

struct SdlAudio {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices = nullptr;
    decltype(&SDL_GetAudioDeviceName) GetAudioDeviceName = nullptr;

    /// The functions, loaded once per process; null with `error` saying why when SDL2 cannot
    /// be loaded. Also silences ALSA's own messages on the terminal.
    static const SdlAudio* Load(std::string& error);
};

}  // namespace brimsol
