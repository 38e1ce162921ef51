/*
 * Opens an SDL audio device whose callback mixes straight into SDL's buffer. Open attaches the
 * output to the mixer before it starts the device. The callback reads the mixer pointer that
 * DetachFromMixer clears, so the two are kept apart by SDL's device lock.
 */
#include "engine/backends/sdl-audio/SdlAudioOutput.h"

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <cstring>

namespace Engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(AudioMixer& mixer, std::string& error, Options options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
  output->_mixer = &mixer;
  SDL_AudioSpec want{};
  want.freq = AudioFormat::SampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioFormat::Channels;
  want.samples = static_cast<Uint16>(options.BufferFrames);
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device's format itself.
  output->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output->_device == 0) {
    error = std::string("SDL audio: cannot open a device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  output->_driver = driver ? driver : "";
  output->_bufferFrames = have.samples;
  mixer.AttachOutput(*output);
  // SDL opens a device paused, so no callback runs until the output is attached and its fields are
  // filled.
  SDL_PauseAudioDevice(output->_device, 0);
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (_device) {
    SDL_CloseAudioDevice(_device);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (_mixer) _mixer->DetachOutput(*this);
}

void SdlAudioOutput::DetachFromMixer() {
  // SDL holds this lock while the callback runs, so no mix is in progress once it is taken, and
  // the next callback finds null and writes silence.
  SDL_LockAudioDevice(_device);
  _mixer = nullptr;
  SDL_UnlockAudioDevice(_device);
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto& output = *static_cast<SdlAudioOutput*>(self);
  // With two channels a frame is 8 bytes, so 4096 bytes are 512 frames.
  const int frames = bytes / static_cast<int>(sizeof(float) * AudioFormat::Channels);
  if (!output._mixer) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  output._mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace Engine
