// The dialogue system's per-frame cost (watchers run every frame; target under 0.2 ms with 200)
// and the cost of saving and loading a store of 2,000 values (target under 5 ms each), each
// beside a reference in the same process: the 200 reads as one compiled Lua function, and the JSON
// library writing and parsing the same save text. And the type checks of reading the dialogue
// database: the checked reader against a read of the same file with plain nlohmann get<> and no
// checks, timed alternately in the same iterations (counter checked_ratio, target at most 1.2).
#include "bench/TwoThousandValueStore.h"
#include "engine/dialogue/DialogueSystem.h"
#include "engine/dialogue/SaveSystem.h"
#include "engine/kernel/Log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The smallest database the benchmarks need, with no actors, variables or conversations. The
// result is dereferenced at once, so the literal has to stay one that Parse accepts.
Engine::DialogueDatabase EmptyDatabase() {
  std::string error;
  return *Engine::DialogueDatabase::Parse(R"({"version":1})", "bench", &error);
}

// Reads the whole file in binary mode, so its bytes arrive unchanged on any platform. A file that
// can't be opened gives an empty string, which the JSON parser then rejects by throwing.
std::string TextOf(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string StoryDatabaseText() { return TextOf(HALFDAY_BENCH_DIALOGUE_DATABASE); }

// A database the size of a whole story: the fixture's actors and variables and 100 conversations
// of 20 entries each.
std::string LargeDatabaseText() {
  // Starts from the fixture so that its actors, variables and other members stay as they are; only
  // the conversations are replaced.
  nlohmann::json root = nlohmann::json::parse(StoryDatabaseText());
  nlohmann::json conversations = nlohmann::json::array();
  for (int c = 1; c <= 100; ++c) {
    // The 20 entries form a chain: 0 links to 1, and so on up to 19, which has no link. That makes
    // 19 links a conversation and 1,900 in all. The two speakers swap roles from one entry to the
    // next.
    nlohmann::json entries = nlohmann::json::array();
    for (int e = 0; e < 20; ++e)
      entries.push_back({{"id", e},
                         {"title", "Line " + std::to_string(e)},
                         {"actorId", e % 2 ? 2 : 1},
                         {"conversantId", e % 2 ? 1 : 2},
                         {"text", {{"", "Hello there " + std::to_string(e)}, {"th", "Sawasdee " + std::to_string(e)}}},
                         {"conditions", "Variable['DayCount'] > " + std::to_string(e)},
                         {"script", "Variable['Clip'] = 'C" + std::to_string(e) + "'"},
                         {"fields", {{"Sequence", "Seq_" + std::to_string(e)}, {"Weight", e * 0.5}}},
                         {"links", e < 19 ? nlohmann::json::array({{{"entryId", e + 1}, {"priority", 3}}})
                                          : nlohmann::json::array()}});
    conversations.push_back({{"id", c}, {"title", "Conversation_" + std::to_string(c)}, {"actorId", 2},
                             {"conversantId", 1}, {"entries", std::move(entries)}});
  }
  root["conversations"] = std::move(conversations);
  return root.dump();
}

// The member, or an empty list (or object) when absent.
const nlohmann::json& ListOrEmpty(const nlohmann::json& owner, const char* name) {
  // Static because a reference to it is returned and must outlive the call. Iterating an empty
  // array with items() also yields nothing, so it serves for members that are objects, such as the
  // text tables.
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = owner.find(name);
  return it == owner.end() ? empty : *it;
}

// The order of the tests decides the type: is_number() is true for integers as well, so the
// integer test has to come first. 3 becomes an integer and 9.5 a double. Whatever is left is read
// as a string, and get<> throws if it is null, an array or an object.
Engine::LuaValue UncheckedLeaf(const nlohmann::json& j) {
  if (j.is_boolean()) return Engine::LuaValue(j.get<bool>());
  if (j.is_number_integer()) return Engine::LuaValue(j.get<std::int64_t>());
  if (j.is_number()) return Engine::LuaValue(j.get<double>());
  return Engine::LuaValue(j.get<std::string>());
}

// An owner without a "fields" member gives an empty map.
Engine::FieldMap UncheckedFields(const nlohmann::json& owner) {
  Engine::FieldMap fields;
  if (auto it = owner.find("fields"); it != owner.end())
    for (auto& [name, value] : it->items()) fields.emplace(name, UncheckedLeaf(value));
  return fields;
}

Engine::LocalizedText UncheckedText(const nlohmann::json& owner, const char* name) {
  Engine::LocalizedText text;
  if (auto it = owner.find(name); it != owner.end())
    for (auto& [language, value] : it->items()) {
      std::string code = language;
      // Language codes are stored in lower case, so "TH" and "th" end up under the same key. The
      // cast to unsigned char is needed because std::tolower is undefined for negative values,
      // which a plain char can hold.
      for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      text[code] = value.get<std::string>();
    }
  return text;
}

// The reader's work without its type checks: the same members into the same structures, with
// the same uniqueness and link checks.
std::size_t UncheckedRead(const std::string& text) {
  nlohmann::json root = nlohmann::json::parse(text);
  std::vector<Engine::DialogueActor> actors;
  // The id and name sets are filled for the sake of the work: they stand for the cost of the
  // reader's uniqueness checks, and a duplicate is absorbed without a report.
  std::set<int> actorIds;
  std::set<std::string> names;
  for (auto& j : ListOrEmpty(root, "actors")) {
    Engine::DialogueActor actor;
    // Required members are read with operator[], optional ones with value() and a default. The
    // elements are const here, so operator[] can't add a missing key and the input has to contain
    // it.
    actor.Name = j["name"].get<std::string>();
    actor.Id = j["id"].get<int>();
    actor.IsPlayer = j.value("isPlayer", false);
    actor.Portrait = j.value("portrait", std::string());
    actor.Fields = UncheckedFields(j);
    actorIds.insert(actor.Id);
    names.insert(actor.Name);
    actors.push_back(std::move(actor));
  }
  std::map<std::string, Engine::FieldMap> items;
  for (auto& j : ListOrEmpty(root, "items")) items[j["name"].get<std::string>()] = UncheckedFields(j);
  Engine::FieldMap variables;
  for (auto& j : ListOrEmpty(root, "variables"))
    variables[j["name"].get<std::string>()] = UncheckedLeaf(j["initial"]);
  std::map<std::string, std::map<std::string, Engine::LocalizedText>> tables;
  for (auto& [tableName, table] : ListOrEmpty(root, "textTables").items())
    for (auto& [key, texts] : table.items()) {
      // UncheckedText looks its texts up by member name, but a table holds them directly, so they
      // are wrapped in an object with that one member.
      nlohmann::json holder = {{"text", texts}};
      tables[tableName][key] = UncheckedText(holder, "text");
    }
  std::vector<Engine::DialogueConversation> conversations;
  std::set<int> conversationIds;
  for (auto& j : ListOrEmpty(root, "conversations")) {
    Engine::DialogueConversation conversation;
    conversation.Title = j["title"].get<std::string>();
    conversation.Id = j["id"].get<int>();
    conversation.ActorId = j.value("actorId", 0);
    conversation.ConversantId = j.value("conversantId", 0);
    conversationIds.insert(conversation.Id);
    std::set<int> entryIds;
    for (auto& e : j["entries"]) {
      Engine::DialogueEntry entry;
      entry.Id = e["id"].get<int>();
      entry.Title = e.value("title", std::string());
      entry.Fields = UncheckedFields(e);
      entry.ActorId = e.value("actorId", 0);
      entry.ConversantId = e.value("conversantId", 0);
      entry.Text = UncheckedText(e, "text");
      entry.MenuText = UncheckedText(e, "menuText");
      entry.Conditions = e.value("conditions", std::string());
      entry.Script = e.value("script", std::string());
      // A link without a conversation id stays in its own conversation, and one without a priority
      // gets 2. In the large database, conversation 7's link {"entryId": 5, "priority": 3} becomes
      // {7, 5, 3}.
      for (auto& l : ListOrEmpty(e, "links"))
        entry.Links.push_back({l.value("conversationId", conversation.Id), l["entryId"].get<int>(), l.value("priority", 2)});
      entryIds.insert(entry.Id);
      conversation.Entries.push_back(std::move(entry));
    }
    conversations.push_back(std::move(conversation));
  }
  // Resolves each link by scanning the conversations for its id and then looking for the entry,
  // which is searched only when the id matches. The large database costs 1,900 links × 100
  // conversations = 190,000 id comparisons, and its count comes to 1,900 plus the links of nothing
  // else.
  std::size_t links = 0;
  for (auto& conversation : conversations)
    for (auto& entry : conversation.Entries)
      for (auto& link : entry.Links)
        for (auto& target : conversations)
          if (target.Id == link.ConversationId && target.FindEntry(link.EntryId)) ++links;
  // The sum draws on the structures just built, so the caller has one value to keep alive and the
  // compiler can't drop the reading as unused.
  return links + actors.size() + items.size() + variables.size() + tables.size();
}

// Runs both readers back to back in each iteration and compares their summed times, so a change in
// the machine's speed during the run falls on both. The benchmark's own time is the two together;
// the figure to look at is the counter, where 1.2 s checked over 1.0 s unchecked gives 1.2.
void ReadDatabaseCheckedAgainstUnchecked(benchmark::State& state, const std::string& text) {
  using Clock = std::chrono::steady_clock;
  double unchecked = 0, checked = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(UncheckedRead(text));
    auto t1 = Clock::now();
    std::string error;
    auto db = Engine::DialogueDatabase::Parse(text, "story.json", &error);
    auto t2 = Clock::now();
    // Marks the run as failed with the parser's message. The rest of this iteration's body still
    // runs, and the loop ends after it.
    if (!db) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(db);
    unchecked += std::chrono::duration<double>(t1 - t0).count();
    checked += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["checked_ratio"] = checked / unchecked;
}

// The text is loaded as the argument of the call, before the timed loop, so disk reads are not
// part of the result.
void BM_ReadStoryDatabaseCheckedAgainstUnchecked(benchmark::State& state) {
  ReadDatabaseCheckedAgainstUnchecked(state, StoryDatabaseText());
}
BENCHMARK(BM_ReadStoryDatabaseCheckedAgainstUnchecked)->Unit(benchmark::kMicrosecond);

void BM_ReadLargeDatabaseCheckedAgainstUnchecked(benchmark::State& state) {
  ReadDatabaseCheckedAgainstUnchecked(state, LargeDatabaseText());
}
BENCHMARK(BM_ReadLargeDatabaseCheckedAgainstUnchecked)->Unit(benchmark::kMicrosecond);

void BM_ReadShippedDatabaseCheckedAgainstUnchecked(benchmark::State& state) {
  ReadDatabaseCheckedAgainstUnchecked(state, TextOf(HALFDAY_BENCH_SHIPPED_DIALOGUE_DATABASE));
}
BENCHMARK(BM_ReadShippedDatabaseCheckedAgainstUnchecked)->Unit(benchmark::kMicrosecond);

void BM_UpdateWith200Watchers(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  // Half of the watchers read an item field and half a variable: 1 watches Item['Item1'].Amount, 2
  // watches Variable['Var2']. The database is empty, so those variables were never declared.
  for (int i = 0; i < 200; ++i) {
    ds.SetItemField("Item" + std::to_string(i), "Amount", i);
    std::string expression = i % 2 ? "Item['Item" + std::to_string(i) + "'].Amount"
                                    : "Variable['Var" + std::to_string(i) + "']";
    ds.Watchers().Add(expression, [](const Engine::LuaValue&) {});
  }
  int frame = 0;
  for (auto _ : state) {
    // One value changes per frame, as on the main road.
    ds.SetItemField("Item1", "Amount", ++frame);
    // Item1 has an odd number, so its Amount is one of the watched expressions. The write above is
    // timed along with the update.
    ds.Update(1.0 / 60);
  }
}
BENCHMARK(BM_UpdateWith200Watchers)->Unit(benchmark::kMicrosecond);

void BM_Reference200ReadsInOneChunk(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  // The store evaluates expressions, not statements, so the 200 assignments are wrapped in a
  // function that is called on the spot. It makes the same reads as the watchers, but in a single
  // evaluation.
  std::string chunk = "(function() local x\n";
  for (int i = 0; i < 200; ++i) {
    ds.SetItemField("Item" + std::to_string(i), "Amount", i);
    chunk += i % 2 ? "x = Item['Item" + std::to_string(i) + "'].Amount\n" : "x = Variable['Var" + std::to_string(i) + "']\n";
  }
  chunk += "end)()";
  // Compiled once, outside the loop, so only the evaluation is timed.
  int handle = ds.Store().CompileExpression(chunk, "reference");
  for (auto _ : state) benchmark::DoNotOptimize(ds.Store().Evaluate(handle, nullptr));
}
BENCHMARK(BM_Reference200ReadsInOneChunk)->Unit(benchmark::kMicrosecond);

void BM_SaveStoreOf2000Values(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  Bench::FillStore(ds);
  Engine::MemorySlotPreferences prefs;
  Engine::PreferencesStorer storer(prefs);
  // The save system reaches the dialogue system through this callback, which captures it by
  // reference, so ds has to outlive saves. Preferences, storer and save system are declared in the
  // order they depend on each other.
  Engine::SaveSystem saves([&] { return &ds; }, storer);
  for (auto _ : state) benchmark::DoNotOptimize(saves.SaveToSlot(1));
}
BENCHMARK(BM_SaveStoreOf2000Values)->Unit(benchmark::kMillisecond);

void BM_LoadStoreOf2000Values(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  Bench::FillStore(ds);
  Engine::MemorySlotPreferences prefs;
  Engine::PreferencesStorer storer(prefs);
  Engine::SaveSystem saves([&] { return &ds; }, storer);
  // Gives the slot something to load. The loop then loads the same saved state again and again.
  saves.SaveToSlot(1);
  for (auto _ : state) benchmark::DoNotOptimize(saves.LoadFromSlot(1));
}
BENCHMARK(BM_LoadStoreOf2000Values)->Unit(benchmark::kMillisecond);

void BM_ReferenceJsonWriteAndParse(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  Bench::FillStore(ds);
  // The first parse is preparation. An iteration writes the text and parses it again, so its time
  // compares with a save and a load taken together.
  auto json = nlohmann::json::parse(ds.GetSaveData());
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(json.dump()));
}
BENCHMARK(BM_ReferenceJsonWriteAndParse)->Unit(benchmark::kMillisecond);

}  // namespace
