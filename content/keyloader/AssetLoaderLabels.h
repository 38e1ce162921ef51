#pragma once
// Content label sets; nothing reads them yet.
#include <string>
#include <vector>

namespace Halfday {

class AssetLoader {
 public:
  virtual ~AssetLoader() = default;
  std::vector<std::string> Labels;

 protected:
  AssetLoader() = default;
};

class PatchAssetLoader : public AssetLoader {
 public:
  PatchAssetLoader() { Labels = {"Patch"}; }
};

class BrimtideAssetLoader : public AssetLoader {
 public:
  BrimtideAssetLoader() { Labels = {"Structure"}; }
};

}  // namespace Halfday
