// Sprites by atlas and name, and per-instance materials, from scene data, and how the
// material's properties show in the draw list.
#include "tests/support/LogCapture.h"

#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

// Writes a small assets folder: a 64 by 32 sheet and a table that splits it into two 32 pixel
// sprites. The process id keeps parallel test processes apart, and clearing the folder first gives
// each test in one process a fresh copy.
std::filesystem::path MakeAssets() {
  auto dir = std::filesystem::temp_directory_path() / ("halfday-atlas-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "atlases");
  EXPECT_TRUE(SavePng(PixelImage(64, 32), dir / "atlases" / "UIIcons.png"));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a library can read it.
  std::ofstream(dir / "atlases" / "UIIcons.json")
      << R"({"sprites": {"heart": [0, 0, 32, 32], "lock": [32, 0, 32, 32]}})";
  return dir;
}

RuntimeOptions WithAssets(const std::filesystem::path& dir) {
  RuntimeOptions options;
  options.Application.AssetsDir = dir;
  return options;
}

// Owns a complete small engine: assets on disk, a runtime pointed at them, a renderer that shows
// nothing and the UI system. Tests call Load for a template, instantiate it, tick, and read the
// renderer's frame.
class SpriteDataTest : public ::testing::Test {
 protected:
  SpriteDataTest() { RegisterUIComponents(); }
  ~SpriteDataTest() override {
    // Runs in the destructor's body, while the runtime, the renderer and the UI system still
    // exist; the members are destroyed only after it. Clones must be added to roots to be
    // destroyed here too.
    for (auto& root : roots) GameObject::DestroyImmediate(root);
    std::filesystem::remove_all(assets);
  }

  // One canvas with the given images (each a component list entry's fields) side by side.
  Ref<GameObject> Load(const std::vector<nlohmann::json>& imageFields) {
    nlohmann::json children = nlohmann::json::array();
    float x = 0;
    for (auto& fields : imageFields) {
      // Names count up from Image0. Anchors and pivot at zero put each image's lower left corner
      // at (x, 0), so the tests can compare vertex positions with plain numbers.
      children.push_back({{"name", "Image" + std::to_string(children.size())},
                          {"components",
                           {{{"type", "Engine.RectTransform"},
                             {"fields",
                              {{"anchorMin", {0, 0}},
                               {"anchorMax", {0, 0}},
                               {"pivot", {0, 0}},
                               {"anchoredPosition", {x, 0}},
                               {"sizeDelta", {100, 100}}}}},
                            {{"type", "Engine.Image"}, {"fields", fields}}}}});
      x += 100;
    }
    nlohmann::json doc = {{"objects",
                           {{{"name", "Canvas"},
                             {"components", {{{"type", "Engine.RectTransform"}}, {{"type", "Engine.Canvas"}}}},
                             {"children", children}}}}};
    // When Build throws, the assignment never happens and the exception leaves Load with roots as
    // it was.
    roots = SceneData::Build(doc, "icons.json", ComponentRegistry::Global());
    EXPECT_EQ(roots.size(), 1u);
    // Null when nothing was built, so callers assert the result before using it.
    return roots.empty() ? nullptr : roots[0];
  }
  Ref<Image> ImageAt(const Ref<GameObject>& root, std::size_t i) { return root->Children()[i]->GetComponent<Image>(); }

  // Members are initialised in this order: the folder must exist before the runtime gets its path,
  // and the UI system needs both the runtime and the renderer.
  std::filesystem::path assets = MakeAssets();
  Runtime runtime{WithAssets(assets)};
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  std::vector<Ref<GameObject>> roots;
};

TEST_F(SpriteDataTest, ImagesTakeTheirSpriteByAtlasAndNameAndAMissOnlyDrawsPlain) {
  TestSupport::LogCapture log;
  auto canvas = Load({{{"sprite", {{"atlas", "UIIcons"}, {"sprite", "lock"}}}},
                      {{"sprite", {{"atlas", "UIIcons"}, {"sprite", "crown"}}}},
                      {{"sprite", {{"atlas", "Rooms"}, {"sprite", "mock_kitchen"}}}},
                      {{"sprite", nullptr}}});
  ASSERT_TRUE(canvas);
  auto lock = ImageAt(canvas, 0)->GetSprite();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->name, "lock");
  // The lock starts at pixel 32 of a sheet 64 wide, so its left edge is at 0.5.
  EXPECT_FLOAT_EQ(lock->Uv().x, 0.5f);
  EXPECT_FALSE(ImageAt(canvas, 1)->GetSprite());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the sprite 'crown' of atlas 'UIIcons' is not available"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the sprite 'mock_kitchen' of atlas 'Rooms' is not available"));
  // A missing atlas is logged for itself as well as for the sprite that asked for it; an existing
  // atlas without the sprite gives only the sprite's message.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the atlas 'Rooms' is missing"));
  EXPECT_FALSE(ImageAt(canvas, 3)->GetSprite());

  // Every image still draws: the sprite textured, the misses as plain quads.
  roots.push_back(Instantiate(canvas));
  runtime.Tick(0.016);
  const DrawList& list = renderer.Frame()[0];
  // Four images of four vertices each. Only the clone is counted, as the template from Build does
  // not draw.
  ASSERT_EQ(list.Vertices().size(), 4u * 4);
  EXPECT_EQ(list.Commands()[0].texture, lock->texture);  // the clone keeps the sprite
  EXPECT_EQ(list.Commands()[1].texture, 0u);
  // The lock has its own texture; the three plain quads after it share texture 0 and join into one
  // command.
  EXPECT_EQ(list.Commands().size(), 2u);
}

TEST_F(SpriteDataTest, AnAtlasIsReadOnceAndNamesThatLeaveTheFolderAreRefused) {
  TestSupport::LogCapture log;
  SpriteAtlasLibrary& library = ui.Atlases();
  auto first = library.Find("UIIcons");
  ASSERT_TRUE(first);
  // An unchanged count after the second Find shows that the sheet was not uploaded again.
  std::size_t textures = renderer.TextureCount();
  EXPECT_EQ(library.Find("UIIcons"), first);
  EXPECT_EQ(renderer.TextureCount(), textures);

  // A complete table and sheet one level above the atlases folder: "../secret" would lead to real
  // files, so its refusal must come from the name and not from a failed read.
  std::ofstream(assets / "secret.json") << R"({"sprites": {"a": [0, 0, 1, 1]}})";
  EXPECT_TRUE(SavePng(PixelImage(4, 4), assets / "secret.png"));
  for (const char* name : {"../secret", "", "..", "sub/UIIcons"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(library.Find(name, &error));
    EXPECT_NE(error.find("is not an atlas name"), std::string::npos);
  }
  EXPECT_EQ(renderer.TextureCount(), textures);

  // A broken table is logged once by the reader and stays missing.
  std::ofstream(assets / "atlases" / "Broken.json") << R"({"sprites": {"a": [0, 0, 99, 1]}})";
  // The table asks for a rect 99 wide from a sheet of 4 by 4.
  EXPECT_TRUE(SavePng(PixelImage(4, 4), assets / "atlases" / "Broken.png"));
  EXPECT_FALSE(library.FindSprite("Broken", "a"));
  EXPECT_FALSE(library.FindSprite("Broken", "a"));
  // The capture covers the whole test, so a count of one also shows that the refused names above
  // reported only through their error string.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(SpriteDataTest, MaterialsFromDataTintOutlineAndStayPerInstance) {
  auto canvas = Load({{{"color", {0.5, 1, 1, 1}},
                       {"material",
                        {{"name", "Room"},
                         {"colors", {{"_Color", {1, 0.5, 1, 1}}, {"_OutlineColor", {0, 0, 1, 1}}}},
                         {"floats", {{"_OutlineWidth", 3}}}}}}});
  ASSERT_TRUE(canvas);
  auto room = ImageAt(canvas, 0);
  ASSERT_TRUE(room->GetMaterial());
  EXPECT_EQ(room->GetMaterial()->Name(), "Room");

  auto clone = Instantiate(canvas);
  roots.push_back(clone);
  auto cloneRoom = ImageAt(clone, 0);
  ASSERT_TRUE(cloneRoom->GetMaterial());
  EXPECT_NE(cloneRoom->GetMaterial(), room->GetMaterial());
  // Changing the clone's own copy (as a room's hover does) leaves the template alone, and
  // asking for an instance of an owned material does not copy it again.
  Material* own = &cloneRoom->InstanceMaterial();
  EXPECT_EQ(own, cloneRoom->GetMaterial().get());
  // Alpha 0 turns the outline off although its width is still 3.
  own->SetColor("_OutlineColor", {0, 0, 1, 0});
  EXPECT_EQ(room->GetMaterial()->GetColor("_OutlineColor").a, 1);

  runtime.Tick(0.016);
  const DrawList& list = renderer.Frame()[0];
  // Outline hidden by alpha 0: only the tinted quad, graphic colour times "_Color".
  ASSERT_EQ(list.Vertices().size(), 4u);
  // Red is 0.5 * 1 and green 1 * 0.5, both stored as 128; blue stays 1 * 1.
  EXPECT_EQ(list.Vertices()[0].color, (Color32{128, 128, 255, 255}));

  own->SetColor("_OutlineColor", {0, 0, 1, 1});
  runtime.Tick(0.016);
  const DrawList& outlined = renderer.Frame()[0];
  // Four outline quads fill vertices 0 to 15, and the original follows at 16 so that it is drawn
  // over them.
  ASSERT_EQ(outlined.Vertices().size(), 5u * 4);
  // Four copies in the outline colour, moved by the width, under the tinted original.
  EXPECT_EQ(outlined.Vertices()[0].color, (Color32{0, 0, 255, 255}));
  EXPECT_EQ(outlined.Vertices()[0].position, (Vector2{3, 0}));
  EXPECT_EQ(outlined.Vertices()[16].color, (Color32{128, 128, 255, 255}));
  EXPECT_EQ(outlined.Vertices()[16].position, (Vector2{0, 0}));
}

TEST_F(SpriteDataTest, AHeartPulsesAtItsMaterialSpeedAboutItsCentre) {
  auto canvas = Load({{{"material", {{"floats", {{"_Speed", 1}}}}}}});
  ASSERT_TRUE(canvas);
  auto clone = Instantiate(canvas);
  roots.push_back(clone);
  auto heart = ImageAt(clone, 0);
  // The width drawn at the start of each frame's game time.
  auto width = [&] {
    // Without exactly one quad in the frame the result is -1, which no check below accepts, so a
    // missing image fails instead of reading out of range.
    if (renderer.Frame().empty() || renderer.Frame()[0].Vertices().size() != 4) return -1.0f;
    const DrawList& list = renderer.Frame()[0];
    return list.Vertices()[2].position.x - list.Vertices()[0].position.x;
  };
  runtime.Tick(0);
  EXPECT_FLOAT_EQ(width(), 100);
  runtime.Tick(0.5);  // half a beat: the largest
  EXPECT_NEAR(width(), 100 * (1 + Graphic::PulseGrowth), 1e-3);
  // The growth is shared by both sides: a left edge at -5 goes with a width of 110, so the image
  // grows about its centre and not from its corner pivot.
  EXPECT_NEAR(renderer.Frame()[0].Vertices()[0].position.x, -5, 1e-3);
  runtime.Tick(0.5);
  // One second at speed 1 completes the beat, back at the plain width.
  EXPECT_NEAR(width(), 100, 1e-3);

  // Faster while a relationship changes: a beat in 1 / 1.618 s, from where the beat was.
  heart->InstanceMaterial().SetFloat("_Speed", 1.618f);
  // A quarter beat at the new speed, so half the growth. The phase has to carry on from the
  // finished beat: total time times speed would be about 1.155 * 1.618 = 1.87 beats, a different
  // width.
  runtime.Tick(0.25 / 1.618);
  EXPECT_NEAR(width(), 100 * (1 + Graphic::PulseGrowth / 2), 1e-2);
  runtime.Tick(0.25 / 1.618);
  EXPECT_NEAR(width(), 100 * (1 + Graphic::PulseGrowth), 1e-2);
  // Speed 0 returns the image to its plain size instead of holding it at the peak reached just
  // before.
  heart->InstanceMaterial().SetFloat("_Speed", 0);
  runtime.Tick(0.1);
  EXPECT_FLOAT_EQ(width(), 100);
}

TEST_F(SpriteDataTest, ValuesOfTheWrongShapeRefuseTheFileWithTheirPlace) {
  struct Case {
    nlohmann::json fields;
    const char* expected;
  };
  // Each expected text is only a part of the message: the path down to the wrong value, then what
  // was wanted there.
  const Case cases[] = {
      {{{"sprite", "heart"}}, "sprite: expected {\"atlas\": name, \"sprite\": name}"},
      {{{"sprite", {{"atlas", "UIIcons"}}}}, "sprite.sprite: is missing"},
      {{{"sprite", {{"atlas", 3}, {"sprite", "heart"}}}}, "sprite.atlas: expected a string"},
      {{{"material", {1, 2}}}, "material: expected {\"colors\""},
      {{{"material", {{"colors", {{"_Color", {1, 1, 1}}}}}}}, "material.colors._Color: expected a list of 4 numbers"},
      {{{"material", {{"floats", {{"_Speed", "fast"}}}}}}, "material.floats._Speed: expected a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    try {
      Load({c.fields});
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const SceneDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // Has an effect only if a case was wrongly accepted, as a refused one leaves roots empty.
    roots.clear();
  }
}

}  // namespace
