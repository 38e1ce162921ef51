#pragma once
// Descriptions of a scene's assets by editor path, and a label set for the asset loader; the
// test scenes carry them, nothing loads from them.
#include "content/keyloader/AssetLoaderLabels.h"

#include <any>
#include <functional>
#include <map>
#include <string>

namespace Halfday {

class AssetScene {
 public:
  virtual ~AssetScene() = default;
  // The base has nothing to prepare and does not call back.
  virtual void PrepareData(std::function<void()> callback);
  void Dispose() { _pathCollection.clear(); }

  const std::map<std::string, std::any>& PathCollection() const { return _pathCollection; }
  std::string toSceneName;

 protected:
  std::map<std::string, std::any> _pathCollection;
};

class TestAssetScene : public AssetScene {
 public:
  void PrepareData(std::function<void()> callback) override;
};

class TestAssetLoader : public AssetLoader {
 public:
  TestAssetLoader() { Labels = {"Login", "default"}; }
};

}  // namespace Halfday
