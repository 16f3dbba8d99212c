#include "SdlAudio.h"

#include <dlfcn.h>

#include <mutex>

namespace brimsol {

namespace {

constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";
constexpr char kAlsaLibrary[] = "libasound.so.2";

// ALSA reports every device it fails to open on stderr; the player reports its own errors.
extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The same libasound that SDL's ALSA backend opens later, so its error handler is ours.
void SilenceAlsa() {
    void* alsa = ::dlopen(kAlsaLibrary, RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;  // no ALSA on this machine: nothing to silence
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&IgnoreAlsaMessage);
    // Kept open for the life of the process, so the handler stays installed.
}

template <class F>
bool Resolve(void* library, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    if (function == nullptr) error = std::string(kSdlLibrary) + " has no " + name;
    return function != nullptr;
}

}  // namespace

const SdlAudio* SdlAudio::Load(std::string& error) {
    static std::once_flag once;
    static SdlAudio api;
    static const SdlAudio* loaded = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        SilenceAlsa();
        void* library = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            loadError = std::string("cannot load ") + kSdlLibrary + ": " + (why ? why : "unknown");
            return;
        }
        // Never closed: SDL's audio thread and hints live as long as the process.
        if (Resolve(library, "SDL_SetHint", api.SetHint, loadError) &&
            Resolve(library, "SDL_InitSubSystem", api.InitSubSystem, loadError) &&
            Resolve(library, "SDL_QuitSubSystem", api.QuitSubSystem, loadError) &&
            Resolve(library, "SDL_GetError", api.GetError, loadError) &&
            Resolve(library, "SDL_OpenAudioDevice", api.OpenAudioDevice, loadError) &&
            Resolve(library, "SDL_CloseAudioDevice", api.CloseAudioDevice, loadError) &&
            Resolve(library, "SDL_PauseAudioDevice", api.PauseAudioDevice, loadError) &&
            Resolve(library, "SDL_GetNumAudioDevices", api.GetNumAudioDevices, loadError) &&
            Resolve(library, "SDL_GetAudioDeviceName", api.GetAudioDeviceName, loadError)) {
            loaded = &api;
        }
    });
    if (loaded == nullptr) error = loadError;
    return loaded;
}

}  // namespace brimsol
