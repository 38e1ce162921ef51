#pragma once
// The frame loop's clock and time values. The clock is real in the game and virtual in tests,
// where one Tick(dt) is one frame of dt seconds and costs no wall time.
#include <chrono>
#include <cstdint>
#include <thread>

namespace Engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock started.
  virtual double Now() const = 0;
  // Returns once Now() has reached the time given (at once when it is past).
  virtual void WaitUntil(double seconds) = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : _start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }
  void WaitUntil(double seconds) override {
    std::this_thread::sleep_until(_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds)));
  }

 private:
  std::chrono::steady_clock::time_point _start;
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return _now; }
  void Advance(double seconds) { _now += seconds; }
  // Waiting moves the time on instead of sleeping.
  void WaitUntil(double seconds) override {
    if (seconds > _now) _now = seconds;
  }

 private:
  double _now = 0;
};

// Values of the current frame. Game time is scaled by TimeScale; delta times are not clamped.
struct TimeState {
  double Time = 0;               // game time at the start of this frame
  double DeltaTime = 0;          // game time since the previous frame
  double UnscaledTime = 0;
  double UnscaledDeltaTime = 0;
  double RealtimeSinceStartup = 0;  // read from the clock when asked
  std::int64_t FrameCount = 0;      // frames started so far; the first frame is 1
  double TimeScale = 1.0;
};

}  // namespace Engine
