#pragma once
// The pooled popups of the test scenes: the first opens the second, the second the third or
// closes itself back into its pool.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class POCPopup1 : public Engine::Component {
  HALFDAY_COMPONENT(POCPopup1, "Halfday::POCPopup1")

 public:
  static void DescribeFields(Engine::FieldList<POCPopup1>& f) { f.AddOperation("OpenPopup2", &POCPopup1::OpenPopup2); }
  void OpenPopup2();
};

class POCPopup2 : public Engine::Component {
  HALFDAY_COMPONENT(POCPopup2, "Halfday::POCPopup2")

 public:
  static void DescribeFields(Engine::FieldList<POCPopup2>& f) {
    f.AddOperation("OpenPopup3", &POCPopup2::OpenPopup3);
    f.AddOperation("ClosePopup", &POCPopup2::ClosePopup);
  }
  void OpenPopup3();
  // Back into its pool when it came from one.
  void ClosePopup();
};

class POCPopup3 : public Engine::Component {
  HALFDAY_COMPONENT(POCPopup3, "Halfday::POCPopup3")
};

}  // namespace Halfday
