#pragma once
// The dialogue side of the content sources once read: cast, items, variables, conversations
// and the localization tables. The story stage fills it (StoryStage.h); the writers and the
// clip side's checks read it, so every name they meet is looked up here.
#include "engine/dialogue/LuaValue.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tools::Content {

// The locales every text is written for, in the game's order (EN, TH, ZHHANS, ZHANT).
inline constexpr std::string_view kLocales[] = {"en", "th", "zh-Hans", "zh-Hant"};

struct SourcePlace {
  std::string File;
  int Line = 0;
};

// Texts by locale code, all four once read (a missing zh-Hant takes the en text).
using LocaleTexts = std::map<std::string, std::string>;

using NamedValues = std::vector<std::pair<std::string, Engine::LuaValue>>;

struct ActorSource {
  std::string Name;
  int Id = 0;
  bool IsPlayer = false;
  std::string Portrait;
  NamedValues Fields;  // every actor field, in the game's order
  SourcePlace At;
};

struct ItemSource {
  std::string Name;
  int Id = 0;
  NamedValues Fields;
  SourcePlace At;
};

struct VariableSource {
  std::string Name;
  Engine::LuaValue Initial;
  SourcePlace At;
};

struct EntrySource {
  int Id = 0;
  std::string Title;
  std::string Actor;
  std::string Conversant;
  LocaleTexts Text;
  LocaleTexts MenuText;
  std::string Conditions;
  SourcePlace ConditionsAt;
  std::string Script;  // the script lines joined, one a line
  std::vector<std::pair<SourcePlace, std::string>> ScriptLines;
  std::vector<int> Links;
  SourcePlace At;
};

struct ConversationSource {
  std::string Title;
  int Id = 0;
  std::string Actor;
  std::string Conversant;
  std::vector<EntrySource> Entries;
  SourcePlace At;
};

struct TableEntrySource {
  std::string Key;
  LocaleTexts Values;
  SourcePlace At;
};

// A table of assets/localization/<Folder>/<Name>.json.
struct TableSource {
  std::string Folder;  // "strings" or "audio"
  std::string Name;    // "GoogleLocalTable"
  std::vector<TableEntrySource> Entries;
};

struct StorySource {
  std::vector<ActorSource> Actors;
  std::vector<ItemSource> Items;
  std::vector<VariableSource> Variables;
  std::vector<ConversationSource> Conversations;
  std::vector<TableSource> Tables;

  const ActorSource* FindActor(std::string_view name) const;
  const ItemSource* FindItem(std::string_view name) const;
  const VariableSource* FindVariable(std::string_view name) const;
  const ConversationSource* FindConversation(std::string_view title) const;
  const TableSource* FindTable(std::string_view name) const;
  bool HasKey(std::string_view table, std::string_view key) const;
};

}  // namespace Tools::Content
