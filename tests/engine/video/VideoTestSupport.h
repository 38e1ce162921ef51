#pragma once
// Test clips made with the ffmpeg command-line tool, read back by their frame numbers, and a
// pump that runs frames of no time until the decoder has queued what a test needs.
#include "engine/kernel/Runtime.h"
#include "engine/render/PixelImage.h"
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace VideoTests {

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    _path = std::filesystem::temp_directory_path() / ("halfday-video-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

// Each frame shows its number in binary as eight vertical bands (bit 0 on the left), bright
// for 1 and dark for 0, which survives lossy coding. Keyframes every 10 frames, so seeks
// decode on from an earlier keyframe; B-frames make decode and display order differ.
// The graph draws in `drawFormat` (yuv444p for odd sizes, which 4:2:0 cannot hold).
inline std::string CounterVideoGraph(int width = 160, int height = 120, int rate = 30,
                                     const std::string& drawFormat = "yuv420p") {
  return "color=c=black:size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" +
         std::to_string(rate) + ",format=" + drawFormat +
         ",geq=lum='if(bitand(N\\,pow(2\\,floor(X*8/W)))\\,235\\,16)':cb=128:cr=128";
}

inline void RunFfmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A picture with the frame counter and, when `tone`, a 440 Hz tone.
inline std::filesystem::path MakeCounterClip(const TempFolder& folder, const std::string& name, double seconds,
                                             bool tone = true, int rate = 30) {
  const auto file = folder / name;
  std::string args = "-f lavfi -i \"" + CounterVideoGraph(160, 120, rate) + "\"";
  if (tone) args += " -f lavfi -i \"sine=frequency=440:sample_rate=48000\"";
  args += " -t " + std::to_string(seconds) + " -c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv420p";
  if (tone) args += " -c:a aac -b:a 96k";
  args += " \"" + file.string() + "\"";
  RunFfmpeg(args);
  return file;
}

// The number a counter frame shows; -1 when the image is not one.
inline int ReadCounter(const Engine::PixelImage& image) {
  if (image.Empty()) return -1;
  int value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int x = (2 * bit + 1) * image.width / 16;
    if (image.At(x, image.height / 2)[0] > 128) value |= 1 << bit;
  }
  return value;
}

// Runs frames of no time until the frame due `seconds` of playback from now is known.
inline bool PumpUntilDecoded(Engine::Runtime& runtime, const Engine::VideoPlayer& player, double seconds) {
  for (int i = 0; i < 2'000'000; ++i) {
    if (player.IsDecodedAhead(seconds)) return true;
    runtime.Tick(0);
    std::this_thread::yield();
  }
  return false;
}

// Runs frames of no time until `done` holds.
template <typename F>
bool PumpUntil(Engine::Runtime& runtime, F done) {
  for (int i = 0; i < 2'000'000; ++i) {
    if (done()) return true;
    runtime.Tick(0);
    std::this_thread::yield();
  }
  return false;
}

}  // namespace VideoTests
