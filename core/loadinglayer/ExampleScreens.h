#pragma once
// The example screens scene data may hold: EXUI brings in the built-in canvas "ExCanvas1"
// (without showing itself), whose ExCanvas opens the built-in popup "Expopup" at each press of
// its button, and the popup's close button disposes it.
#include "core/ui/BaseUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Button.h"

#include <string>

namespace Halfday {

class EXUI : public BaseUI {
  HALFDAY_COMPONENT(EXUI, "Halfday::EXUI")

 public:
  static void DescribeFields(Engine::FieldList<EXUI>& f) { DescribeBaseFields(f); }

 protected:
  void FirstFrame() override;
};

class ExCanvas : public Engine::Component {
  HALFDAY_COMPONENT(ExCanvas, "Halfday::ExCanvas")

 public:
  static void DescribeFields(Engine::FieldList<ExCanvas>& f) { f.Add("_callPopupBtn", &ExCanvas::_callPopupBtn); }

  Engine::Ref<Engine::Button> _callPopupBtn;

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  int _clickListener = 0;
};

class EXPopup : public BaseUI {
  HALFDAY_COMPONENT(EXPopup, "Halfday::EXPopup")

 public:
  static void DescribeFields(Engine::FieldList<EXPopup>& f) {
    DescribeBaseFields(f);
    f.Add("_closeBtn", &EXPopup::_closeBtn);
  }

  Engine::Ref<Engine::Button> _closeBtn;

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  int _clickListener = 0;
};

// A clone of the built-in template resource, logged and dropped when it is missing.
Engine::Task<void> InstantiateResource(std::string name);

}  // namespace Halfday
