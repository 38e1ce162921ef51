#pragma once
// Clips for audio tests: files made with the ffmpeg command-line tool in a fresh folder, and
// level measurements over mixed buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace AudioTests {

inline std::filesystem::path MakeTempFolder(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("halfday-audio-" + tag + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs ffmpeg to make `file` from a lavfi source graph; fails the test when it cannot.
inline void MakeWithFfmpeg(const std::filesystem::path& file, const std::string& lavfi, double seconds,
                           const std::string& extra = "") {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"" + lavfi +
                              "\" -t " + std::to_string(seconds) + " " + extra + " \"" + file.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(std::filesystem::exists(file)) << command;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// One channel (0 left, 1 right) of interleaved stereo, over frames [from, to).
inline double Rms(const std::vector<float>& stereo, int channel, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, stereo.size() / 2);
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

inline double Peak(const std::vector<float>& stereo, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, stereo.size());
  double peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, double(std::fabs(stereo[i])));
  return peak;
}

// A constant level on both channels: levels after mixing are then exact products of gains.
inline std::vector<float> Constant(float level, std::size_t frames) { return std::vector<float>(frames * 2, level); }

}  // namespace AudioTests
