/*
 * Checks the small helpers of GameUtils and QorUtils, largely through tables of inputs and
 * expected results that lean on limits such as INT_MIN, exact thresholds and empty or oversized
 * input. The tests do not depend on each other. Two reach beyond their own variables: condition
 * parsing is observed through the captured log, and the date test changes the process's time zone
 * and puts it back.
 */
#include "core/qor/GameUtils.h"
#include "core/qor/QorUtils.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <unordered_map>

namespace {
using Qor::GameUtils;
using Qor::QorUtils;

TEST(GameUtils, SmallFunctions) {
  // Zero gets no sign. INT_MIN is included because its negation does not fit an int.
  struct Signed {
    int value;
    const char* text;
  } signedCases[] = {{0, "0"}, {5, "+5"}, {-3, "-3"}, {INT_MIN, "-2147483648"}, {INT_MAX, "+2147483647"}};
  for (auto& c : signedCases) EXPECT_EQ(GameUtils::SetSignedNumberString("ignored", c.value), c.text);

  // The results fit one full turn of correction followed by the clamp: -400 + 360 = -40 is in
  // range, while -800 + 360 = -440 is still too low and ends at -360.
  struct Clamp {
    float angle, min, max, result;
  } clampCases[] = {{-400, -360, 360, -40}, {800, -360, 360, 360}, {-800, -360, 360, -360},
                    {370, 0, 90, 10},       {45, 0, 30, 30},       {-10, 0, 30, 0}};
  for (auto& c : clampCases) EXPECT_FLOAT_EQ(GameUtils::ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;

  // Both sides of the thresholds 1452 and 2112 are tried. Negative experience counts as level 1,
  // and even INT_MAX gives no more than 101.
  struct Level {
    int experience, level;
  } levelCases[] = {{-5, 1}, {0, 1}, {1451, 1}, {1452, 2}, {2111, 2}, {2112, 3}, {INT_MAX, 101}};
  for (auto& c : levelCases) EXPECT_EQ(GameUtils::ConvertExpToLV(c.experience), c.level) << c.experience;

  // Units are powers of 1024: 3u << 20 is 3 * 1048576 bytes.
  EXPECT_DOUBLE_EQ(GameUtils::ConvertBytesToMegabytes(3u << 20), 3.0);
  EXPECT_DOUBLE_EQ(GameUtils::ConvertBytesToMegabytes(512u << 10), 0.5);
  // 5 << 30 does not fit in 32 bits, hence the ull.
  EXPECT_DOUBLE_EQ(GameUtils::ConvertByteToGigabytes(5ull << 30), 5.0);
  EXPECT_DOUBLE_EQ(GameUtils::ConvertByteToGigabytes(0), 0.0);

  EXPECT_DOUBLE_EQ(QorUtils::RoundDown(1.239, 2), 1.23);
  EXPECT_DOUBLE_EQ(QorUtils::RoundUp(1.231, 2), 1.24);
  // Down means towards negative infinity and not towards zero, so -1.5 gives -2.
  EXPECT_DOUBLE_EQ(QorUtils::RoundDown(-1.5, 0), -2.0);
}

TEST(GameUtils, RemoveIDisposableDisposesInOrderThenEmpties) {
  std::vector<int> order;
  std::vector<Engine::Disposable> list;
  for (int i = 0; i < 3; ++i) list.emplace_back([&order, i] { order.push_back(i); });
  GameUtils::RemoveIDisposable(list);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(list.empty());
  GameUtils::RemoveIDisposable(list);  // empty: nothing happens

  Engine::DisposableList owned;
  for (int i = 3; i < 5; ++i) owned.Add(Engine::Disposable([&order, i] { order.push_back(i); }));
  GameUtils::RemoveIDisposable(owned);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(owned.Empty());
}

TEST(GameUtils, AFailingDisposalEndsTheCallBeforeTheListIsEmptied) {
  std::vector<int> order;
  std::vector<Engine::Disposable> list;
  list.emplace_back([&] { order.push_back(0); });
  list.emplace_back([] { throw std::runtime_error("broken"); });
  list.emplace_back([&] { order.push_back(2); });
  EXPECT_THROW(GameUtils::RemoveIDisposable(list), std::runtime_error);
  // The throw stops at the second entry: the third is never disposed, and the list still holds the
  // first, whose action has already run.
  EXPECT_EQ(order, std::vector<int>{0});
  EXPECT_EQ(list.size(), 3u);
}

TEST(GameUtils, TerrainMeshSamplesTheHeightmapByResolution) {
  Qor::TerrainData terrain;
  terrain.HeightmapResolution = 5;
  terrain.Size = {8, 10, 4};
  // Each height encodes its place: row 3, column 2 gives 0.32, so mixing up rows and columns would
  // show as 0.23.
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) terrain.Heights.push_back(static_cast<float>(row * 10 + column) / 100.0f);

  auto full = GameUtils::ConvertTerrainToMesh(terrain, Qor::MeshResolution::Full, {1, 2, 3});
  ASSERT_EQ(full.Vertices.size(), 25u);
  EXPECT_EQ(full.Triangles.size(), 4u * 4u * 6u);
  // Vertex (i, j) at i·n + j: x from i, z from j, height from row j and column i.
  auto v = full.Vertices[2 * 5 + 3];
  // The spacing is the size over resolution - 1, so x = 1 + 2 * 2 = 5, z = 3 + 1 * 3 = 6 and y = 2
  // + 3.2 = 5.2, with the offset {1, 2, 3} added.
  EXPECT_FLOAT_EQ(v.x, 1 + 8.0f / 4 * 2);
  EXPECT_FLOAT_EQ(v.z, 3 + 4.0f / 4 * 3);
  EXPECT_FLOAT_EQ(v.y, 2 + 10 * 0.32f);
  // The first quad is split along the diagonal from 1 to 5; vertex 5 opens the next i because each
  // i holds 5 vertices.
  EXPECT_EQ(std::vector<int>(full.Triangles.begin(), full.Triangles.begin() + 6), (std::vector<int>{0, 1, 5, 5, 1, 6}));
  EXPECT_FLOAT_EQ(full.BoundsMax.x, 9);
  EXPECT_GT(full.Normals[6].y, 0.5f) << "faces point up";

  auto half = GameUtils::ConvertTerrainToMesh(terrain, Qor::MeshResolution::Half, {});
  ASSERT_EQ(half.Vertices.size(), 4u);  // 5 / 2 vertices per side
  // Vertex (1, 1) takes sample (2, 2): x is 2 * 2 = 4 and the height is 10 * 0.22 = 2.2.
  EXPECT_FLOAT_EQ(half.Vertices[1 * 2 + 1].x, 8.0f / 4 * 2);
  EXPECT_FLOAT_EQ(half.Vertices[1 * 2 + 1].y, 10 * 0.22f);
  EXPECT_EQ(half.Triangles, (std::vector<int>{0, 1, 2, 2, 1, 3}));

  EXPECT_TRUE(GameUtils::ConvertTerrainToMesh(terrain, Qor::MeshResolution::Sixteenth, {}).Triangles.empty());
  // With one sample, resolution - 1 is 0 and there is no spacing to compute; the result is an
  // empty mesh.
  terrain.HeightmapResolution = 1;
  EXPECT_TRUE(GameUtils::ConvertTerrainToMesh(terrain, Qor::MeshResolution::Full, {}).Vertices.empty());
}

TEST(QorUtils, ParseConditionsLogsEachPairAndSkipsNumbersTooLarge) {
  TestSupport::LogCapture log;
  // Three pairs match with different operators and spacing, yet the message shows => for each
  // logged one. 99999999999 exceeds the int range and accounts for the single warning.
  QorUtils::ParseConditions(R"(if "trust" >= 10  "anger"<3 and "huge" = 99999999999 ok)");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "จับคู่สำเร็จ: trust => 10"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "จับคู่สำเร็จ: anger => 3"));
  EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "huge"));
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST(QorUtils, ConvertToDatetimeCountsFromYearOne) {
  const char* oldTz = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer from getenv. Afterwards oldTz serves
  // only to tell whether TZ was set.
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed variable; the same call follows the restore below.
  tzset();
  EXPECT_EQ(QorUtils::ConvertToDatetime("0"), "Monday, January 1, 0001");
  EXPECT_EQ(QorUtils::ConvertToDatetime("86400"), "Tuesday, January 2, 0001");
  // The largest 32-bit unsigned value is the last one accepted. One more, a minus sign or trailing
  // letters give an empty string.
  EXPECT_EQ(QorUtils::ConvertToDatetime("4294967295"), "Thursday, February 7, 0137");
  EXPECT_EQ(QorUtils::ConvertToDatetime("4294967296"), "");
  EXPECT_EQ(QorUtils::ConvertToDatetime("-1"), "");
  EXPECT_EQ(QorUtils::ConvertToDatetime("12x"), "");
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(QorUtils, TimeSpansAgainstNow) {
  auto now = std::chrono::system_clock::now();
  // Time passes between now and the call, so slightly less than an hour is left; a minute of slack
  // covers it. Elapsed time only grows, so the next check can use the full hour.
  EXPECT_GT(QorUtils::GetTimeLeft(now + std::chrono::hours(1)), std::chrono::minutes(59));
  EXPECT_GE(QorUtils::GetTimeFromStart(now - std::chrono::hours(1)), std::chrono::hours(1));
}

// The added 100 tells a value made by Clone() from a plain copy, and every copy counts into the
// same int through the pointer.
struct Cloneable {
  int value = 0;
  int* clones = nullptr;
  Cloneable Clone() const {
    ++*clones;
    return {value + 100, clones};
  }
};

TEST(QorUtils, CloneDictionaryClonesEveryValue) {
  int clones = 0;
  std::unordered_map<std::string, Cloneable> source{{"a", {1, &clones}}, {"b", {2, &clones}}};
  auto copy = QorUtils::CloneDictionaryCloningValues(source);
  EXPECT_EQ(clones, 2);
  EXPECT_EQ(copy.at("a").value, 101);
  EXPECT_EQ(copy.at("b").value, 102);
  EXPECT_EQ(source.at("a").value, 1);
}

}  // namespace
