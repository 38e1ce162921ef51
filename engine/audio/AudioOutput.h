#pragma once
// Where a mixer's sound goes. A backend pulls mixed frames from the mixer on whatever thread
// it mixes on; the mixer tells it to stop before the mixer goes away.
namespace Engine {

class AudioMixer;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

 protected:
  friend class AudioMixer;
  // Called by the mixer's destructor: stop pulling, for good, before returning.
  virtual void DetachFromMixer() = 0;
};

}  // namespace Engine
