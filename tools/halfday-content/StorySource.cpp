/*
 * Looks up story sources by exact name for the readers, checks and writers. The finders share one
 * linear search and differ only in the list and the member they compare.
 */
#include "tools/halfday-content/StorySource.h"

#include <algorithm>

namespace Tools::Content {

namespace {

// Returns the first match, or null when there is none, also for an empty list. The pointer leads
// into the vector itself, so adding to that vector may invalidate it.
template <typename List, typename Name>
auto FindNamed(const List& list, std::string_view name, Name nameOf) -> decltype(&list.front()) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return nameOf(item) == name; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

const ActorSource* StorySource::FindActor(std::string_view name) const {
  return FindNamed(Actors, name, [](const ActorSource& a) -> const std::string& { return a.Name; });
}

const ItemSource* StorySource::FindItem(std::string_view name) const {
  return FindNamed(Items, name, [](const ItemSource& i) -> const std::string& { return i.Name; });
}

const VariableSource* StorySource::FindVariable(std::string_view name) const {
  return FindNamed(Variables, name, [](const VariableSource& v) -> const std::string& { return v.Name; });
}

const ConversationSource* StorySource::FindConversation(std::string_view title) const {
  return FindNamed(Conversations, title, [](const ConversationSource& c) -> const std::string& { return c.Title; });
}

const TableSource* StorySource::FindTable(std::string_view name) const {
  return FindNamed(Tables, name, [](const TableSource& t) -> const std::string& { return t.Name; });
}

// A missing table and a missing key both give false; callers that must tell them apart call
// FindTable first.
bool StorySource::HasKey(std::string_view table, std::string_view key) const {
  const TableSource* found = FindTable(table);
  return found && std::any_of(found->Entries.begin(), found->Entries.end(),
                              [&](const TableEntrySource& entry) { return entry.Key == key; });
}

}  // namespace Tools::Content
