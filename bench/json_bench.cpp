// The cost of the type checks when reading the shipped Starter scene: the checked read (parse
// and Json::Cursor at every member) against the same read with plain nlohmann get<> and no
// checks, timed alternately in the same iterations. Counter checked_ratio: checked / unchecked
// (the walk alone: walk_ratio). BM_BuildStarterScene is the whole scene data build, for scale.
#include "app/GameStartup.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Reads one scene text in two ways and compares the time taken. A pair of walkers, one on plain
// json and one on cursors, visits objects, components, fields and children recursively and adds
// what it reads to a Sink. The two must read the same members in the same way, or the ratios would
// compare different work. The last benchmark builds real objects from the same text instead.
std::string StarterText() {
  std::ifstream in(std::filesystem::path(HALFDAY_BENCH_ASSETS_DIR) / "scenes" / "Starter.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What scene data takes from a value of a field, by the value's kind.
struct Sink {
  // Strings and field names add only their lengths, which is enough to make each read count
  // without keeping the text.
  std::size_t text = 0;
  double number = 0;
  int flags = 0;
};

// Arrays are walked element by element, and an object counts only through its "ref" or, failing
// that, its "asset"; null and other objects add nothing. The array [1, 2.5, "ab"] adds 3.5 to
// number and 2 to text. Integers are tested before numbers because is_number() is true for them
// too.
void UncheckedValue(const json& v, Sink& sink) {
  if (v.is_string()) sink.text += v.get<std::string>().size();
  else if (v.is_boolean()) sink.flags += v.get<bool>();
  else if (v.is_number_integer()) sink.number += v.get<int>();
  else if (v.is_number()) sink.number += v.get<float>();
  else if (v.is_array())
    for (auto& e : v) UncheckedValue(e, sink);
  else if (v.is_object() && v.contains("ref")) sink.text += v["ref"].get<std::string>().size();
  else if (v.is_object() && v.contains("asset")) sink.text += v["asset"].get<std::string>().size();
}

void UncheckedObject(const json& o, Sink& sink) {
  // An object without a name still adds 10, the length of the default.
  sink.text += o.value("name", std::string("GameObject")).size();
  if (o.contains("id")) sink.text += o["id"].get<std::string>().size();
  if (o.contains("active")) sink.flags += o["active"].get<bool>();
  if (o.contains("tag")) sink.text += o["tag"].get<std::string>().size();
  if (o.contains("layer")) sink.number += o["layer"].get<int>();
  for (const char* t : {"position", "rotation", "scale"})
    if (o.contains(t))
      for (auto& f : o[t]) sink.number += f.get<float>();
  if (o.contains("components"))
    for (auto& c : o["components"]) {
      // The one member read without a contains() test: operator[] on a const json needs the key to
      // be there, so each component must have a type.
      sink.text += c["type"].get<std::string>().size();
      if (c.contains("enabled")) sink.flags += c["enabled"].get<bool>();
      if (c.contains("fields"))
        for (auto& [key, value] : c["fields"].items()) {
          sink.text += key.size();
          UncheckedValue(value, sink);
        }
    }
  if (o.contains("children"))
    for (auto& child : o["children"]) UncheckedObject(child, sink);
}

// Keeps the branch order of UncheckedValue; the kind is looked up on the raw json, and the value
// is then taken through the cursor.
void CheckedValue(const Engine::Json::Cursor& v, Sink& sink) {
  const json& j = v.Value();
  if (j.is_string()) sink.text += v.StringRef().size();
  else if (j.is_boolean()) sink.flags += v.AsBool();
  else if (j.is_number_integer()) sink.number += v.AsInt<int>();
  else if (j.is_number()) sink.number += v.AsFloat<float>();
  else if (j.is_array())
    for (auto e : v.Elements()) CheckedValue(e, sink);
  else if (auto ref = v.Find("ref")) sink.text += ref->StringRef().size();
  else if (auto asset = v.Find("asset")) sink.text += asset->StringRef().size();
}

void CheckedObject(const Engine::Json::Cursor& o, Sink& sink) {
  sink.text += o.String("name", "GameObject").size();
  if (auto id = o.Find("id")) sink.text += id->StringRef().size();
  if (auto active = o.Find("active")) sink.flags += active->AsBool();
  if (auto tag = o.Find("tag")) sink.text += tag->StringRef().size();
  // Only this walker passes a range for the layer, 0 to 31; the plain one takes any int.
  if (auto layer = o.Find("layer")) sink.number += layer->AsInt<int>(0, 31);
  for (const char* t : {"position", "rotation", "scale"})
    if (auto v = o.Find(t))
      for (auto f : v->Elements()) sink.number += f.AsFloat<float>();
  if (auto components = o.Find("components"))
    for (auto c : components->Elements()) {
      // Member is for the key a component must have, while the optional ones go through Find and
      // are skipped when absent.
      sink.text += c.Member("type").StringRef().size();
      if (auto enabled = c.Find("enabled")) sink.flags += enabled->AsBool();
      if (auto fields = c.Find("fields"))
        for (auto [key, value] : fields->Members()) {
          sink.text += key.size();
          CheckedValue(value, sink);
        }
    }
  if (auto children = o.Find("children"))
    for (auto child : children->Elements()) CheckedObject(child, sink);
}

void BM_ReadStarterSceneCheckedAgainstUnchecked(benchmark::State& state) {
  const std::string text = StarterText();
  double unchecked = 0, checked = 0, uncheckedWalk = 0, checkedWalk = 0;
  for (auto _ : state) {
    Sink a, b;
    auto t0 = Clock::now();
    json plain = json::parse(text);
    auto t1 = Clock::now();
    for (auto& o : plain["objects"]) UncheckedObject(o, a);
    auto t2 = Clock::now();
    json document = Engine::Json::Parse(text, "Starter.json");
    auto t3 = Clock::now();
    Engine::Json::Cursor root(document);
    Engine::Json::Cursor objects = root.Member("objects");
    for (auto o : objects.Elements()) CheckedObject(o, b);
    auto t4 = Clock::now();
    // Marks both sums as used, so the compiler cannot drop the walks; it comes after t4 and so
    // outside the measured spans.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    // Each total covers parse and walk, each walk total the walk alone. With t0 to t4 at 0, 6, 10,
    // 17 and 22 µs, unchecked gains 10 and checked 12, a ratio of 1.2, and the walks gain 4 and 5,
    // a ratio of 1.25.
    unchecked += std::chrono::duration<double>(t2 - t0).count();
    uncheckedWalk += std::chrono::duration<double>(t2 - t1).count();
    checked += std::chrono::duration<double>(t4 - t2).count();
    checkedWalk += std::chrono::duration<double>(t4 - t3).count();
  }
  state.counters["checked_ratio"] = checked / unchecked;
  state.counters["walk_ratio"] = checkedWalk / uncheckedWalk;
}
// The time reported per iteration holds both reads together, so the comparison is in the two
// counters.
BENCHMARK(BM_ReadStarterSceneCheckedAgainstUnchecked)->Unit(benchmark::kMicrosecond);

void BM_BuildStarterScene(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  Halfday::RegisterGameComponentTypes();
  const std::string text = StarterText();
  for (auto _ : state) {
    auto roots = Engine::SceneData::Build(Engine::Json::Parse(text, "Starter.json"), "Starter.json");
    // No frame is ticked in this loop, so the roots are destroyed at once and scenes do not pile
    // up between iterations. The parse and this destruction are part of the measured time.
    for (auto& root : roots) Engine::GameObject::DestroyImmediate(root);
  }
}
BENCHMARK(BM_BuildStarterScene)->Unit(benchmark::kMicrosecond);

}  // namespace
