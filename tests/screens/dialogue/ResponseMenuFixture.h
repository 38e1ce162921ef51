#pragma once
// The response menu of tests/fixtures/screens/templates/ResponseMenu.json in a scene: a hidden
// menu panel with the row layout, its timer, a row template and a response button template.
// Fill(n) makes n response buttons ("Response1"...) and shows the menu as the dialogue does.
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/dialogue/DialogueLayoutResizer.h"
#include "screens/dialogue/ResponseMenuPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DialogueTests {

inline Engine::RuntimeOptions FixtureAssets() {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "screens";
  return options;
}

inline Engine::Ref<Engine::GameObject> Find(const Engine::Ref<Engine::GameObject>& root, const std::string& name) {
  if (root->Name() == name) return root;
  for (auto& child : root->Children())
    if (auto found = Find(child, name)) return found;
  return nullptr;
}

struct ResponseMenu {
  ResponseMenu() {
    auto original = Engine::LoadTemplate("ResponseMenu");
    EXPECT_TRUE(original);
    if (!original) return;
    root = Engine::Instantiate(original);
    panel = Find(root, "MenuPanel");
    resizer = panel->GetComponent<Halfday::DialogueLayoutResizer>();
    menu = panel->GetComponent<Halfday::ResponseMenuPanel>();
    holder = Find(root, "ButtonHolder");
    buttonTemplate = Find(root, "ResponseButton");
    timer = Find(root, "Timer")->GetComponent<Engine::RectTransform>();
  }

  // n buttons under the holder, listed on the panel in response order; then the menu shows.
  void Fill(int n, const std::vector<std::string>& texts = {}) {
    std::vector<Engine::Ref<Engine::GameObject>> buttons;
    for (int i = 0; i < n; ++i) {
      auto button = Engine::Instantiate(buttonTemplate, holder);
      button->SetName("Response" + std::to_string(i + 1));
      button->SetActive(true);
      if (i < static_cast<int>(texts.size())) button->GetComponentInChildren<Engine::Text>(true)->SetText(texts[i]);
      buttons.push_back(button);
    }
    menu->SetResponseButtons(buttons);
    panel->SetActive(true);
  }

  // Each row's buttons by their response number, as they read on screen.
  std::vector<std::vector<int>> Rows() const {
    std::vector<std::vector<int>> rows;
    for (auto& row : resizer->Rows()) {
      std::vector<int> numbers;
      for (auto& button : row->Children()) numbers.push_back(std::stoi(button->Name().substr(8)));
      rows.push_back(numbers);
    }
    return rows;
  }
  std::vector<float> Spacings() const {
    std::vector<float> spacings;
    for (auto& row : resizer->Rows()) spacings.push_back(row->GetComponent<Engine::HorizontalLayoutGroup>()->spacing);
    return spacings;
  }

  Engine::Ref<Engine::GameObject> root, panel, holder, buttonTemplate;
  Engine::Ref<Halfday::DialogueLayoutResizer> resizer;
  Engine::Ref<Halfday::ResponseMenuPanel> menu;
  Engine::Ref<Engine::RectTransform> timer;
};

}  // namespace DialogueTests
