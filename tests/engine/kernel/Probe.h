/*
 * Turns lifecycle callbacks into journal entries of the form label:event, so that a test can
 * compare a whole order of calls at once. Wake and Update record first and then run the test's
 * optional function, so the entry stands even if that function throws.
 */
#pragma once
// A component that records its callbacks into a shared journal, for lifecycle tests.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

using Journal = std::vector<std::string>;

class Probe : public Engine::Component {
  HALFDAY_COMPONENT(Probe, "Tests.Probe")
 public:
  static void DescribeFields(Engine::FieldList<Probe>& f) {
    f.Add("label", &Probe::label).Add("target", &Probe::target).Add("speed", &Probe::speed);
  }

  std::string label = "probe";
  Engine::Ref<Engine::GameObject> target;
  float speed = 0;
  Journal* journal = nullptr;
  std::function<void(Probe&)> onWake;
  std::function<void(Probe&)> onUpdate;

  // Fallback for probes whose own journal is null, such as those built from scene files, where a
  // test cannot set the pointer before wake. With both null, events are dropped. Returned by
  // reference so that tests can assign it.
  static Journal*& DefaultJournal() {
    static Journal* j = nullptr;
    return j;
  }

 protected:
  void Wake() override {
    Log("wake");
    if (onWake) onWake(*this);
  }
  void OnEnable() override { Log("enable"); }
  void FirstFrame() override { Log("first"); }
  void Update() override {
    Log("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }
  void OnApplicationQuit() override { Log("quit"); }

 private:
  void Log(const char* what) {
    Journal* j = journal ? journal : DefaultJournal();
    if (j) j->push_back(label + ":" + what);
  }
};

}  // namespace TestSupport
