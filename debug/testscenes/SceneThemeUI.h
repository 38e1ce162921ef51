#pragma once
// Theme loads through the asset loader: a theme is loader data made in code over the theme's
// label, under one fixed loader key, so clearing releases whichever theme was loaded last.
#include "content/loader/AssetLoaderData.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

#include <string>
#include <vector>

namespace Halfday {

class SceneThemeUI : public Engine::Component {
  HALFDAY_COMPONENT(SceneThemeUI, "Halfday::SceneThemeUI")

 public:
  static constexpr const char* ThemeLoaderKey = "SceneTheme";

  static void DescribeFields(Engine::FieldList<SceneThemeUI>& f);

  // The name of the loader data in the built-in resources' "LoaderData/" that LoadObject loads.
  std::string _assetLoaderData;
  std::vector<LabelToPoolData> labelToPoolDatas;
  std::string LoadLocationKey;

  Engine::Task<void> LoadScriptableTheme(std::string themeName);
  void LoadTheme1() { _running = LoadScriptableTheme("DemoTheme1"); }
  void LoadTheme2() { _running = LoadScriptableTheme("DemoTheme2"); }
  void ClearTheme();
  void LoadObjectButton() { _running = LoadObject(); }
  // Logs the locations held under LoadLocationKey (an error when there are none).
  Engine::Task<void> LoadObject();

  const Engine::Task<void>& Running() const { return _running; }
  const AssetLoaderData& ScriptableLoaderData() const { return _scriptableLoaderData; }

 private:
  AssetLoaderData _scriptableLoaderData;
  Engine::Task<void> _running;
};

}  // namespace Halfday
