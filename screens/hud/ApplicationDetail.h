#pragma once
// The application's version on screen: UIApplicationDetail holds the text, and
// ApplicationDetailPresenter writes "Version : <version>" into it on its first frame.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class UIApplicationDetail : public Engine::Component {
  HALFDAY_COMPONENT(UIApplicationDetail, "Halfday::UIApplicationDetail")

 public:
  static void DescribeFields(Engine::FieldList<UIApplicationDetail>& f) {
    f.Add("_versionTxt", &UIApplicationDetail::_versionTxt);
  }
  void UpdateVersionText(const std::string& version);
  Engine::Ref<Engine::Text> _versionTxt;
};

class ApplicationDetailPresenter : public Engine::Component {
  HALFDAY_COMPONENT(ApplicationDetailPresenter, "Halfday::ApplicationDetailPresenter")

 public:
  // The version the build was made with.
  static std::string ApplicationVersion();

 protected:
  void Wake() override;
  void FirstFrame() override;

 private:
  Engine::Ref<UIApplicationDetail> _ui;
};

}  // namespace Halfday
