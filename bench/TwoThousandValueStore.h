#pragma once
// The store the save and watcher benchmarks measure: 2,000 values, 1,000 variables of mixed
// kinds and 50 actors and 50 items of 10 fields each.
#include "engine/dialogue/DialogueSystem.h"

#include <string>

namespace Bench {

inline void FillStore(Engine::DialogueSystem& ds) {
  for (int i = 0; i < 1000; ++i) {
    std::string name = "Var" + std::to_string(i);
    switch (i % 4) {
      case 0: ds.SetVariable(name, i); break;
      case 1: ds.SetVariable(name, i * 0.5); break;
      case 2: ds.SetVariable(name, i % 3 == 0); break;
      default: ds.SetVariable(name, "|Clip_" + std::to_string(i) + "|Clip_" + std::to_string(i + 1));
    }
  }
  for (int a = 0; a < 50; ++a)
    for (int f = 0; f < 10; ++f) {
      ds.SetActorField("Actor" + std::to_string(a), "Field" + std::to_string(f), a * f);
      ds.SetItemField("Item" + std::to_string(a), "Field" + std::to_string(f), "text" + std::to_string(f));
    }
}

}  // namespace Bench
