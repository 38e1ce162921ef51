/*
 * Shared setup for timeline tests: a test built on DirectorTest loads a fixture through the
 * registry, whose Probe clips and mixers write to the same log that the test then reads.
 */
#pragma once
// Fixture paths and a director on an object, with the "Probe" track type in its own registry.
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "tests/engine/timeline/ProbeTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace TimelineTests {

// HALFDAY_TEST_FIXTURES must be set before the tests run, since its value goes straight into the
// path.
inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "timeline" / name;
}

// The random suffix keeps test runs apart; the caller removes the folder.
inline std::filesystem::path MakeTempFolder(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("halfday-timeline-" + tag + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

class DirectorTest : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>();
  Engine::TrackTypeRegistry registry;
  // Declared after the runtime, so object and director are created once it exists and released
  // before it ends.
  Engine::Ref<Engine::GameObject> object = Engine::GameObject::Create("Director");
  Engine::Ref<Engine::TimelineDirector> director = object->AddComponent<Engine::TimelineDirector>();

  DirectorTest() { registry.Register(ProbeTrackType(log)); }

  std::shared_ptr<Engine::TimelineAsset> Load(const std::string& file) {
    std::string error;
    auto asset = Engine::LoadTimelineFile(Fixture(file), &error, &registry);
    // EXPECT does not stop the test, so a failed load hands null to the caller.
    EXPECT_TRUE(asset) << error;
    return asset;
  }
};

}  // namespace TimelineTests
