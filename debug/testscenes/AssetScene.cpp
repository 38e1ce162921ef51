/*
 * Fills in one sample scene path and one template path by hand, then calls back before PrepareData
 * returns; an empty callback is skipped.
 */
#include "debug/testscenes/AssetScene.h"

namespace Halfday {

void AssetScene::PrepareData(std::function<void()>) {}

void TestAssetScene::PrepareData(std::function<void()> callback) {
  toSceneName = "assets/scenes/SceneSample1.json";
  _pathCollection["FemaleDummy"] = std::string("assets/templates/FemaleDummy.json");
  if (callback) callback();
}

}  // namespace Halfday
