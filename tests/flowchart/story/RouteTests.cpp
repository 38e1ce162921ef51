// The route tables merged as the story flowchart reads them: the first table in the merge order
// wins a key, its list taken whole.
#include "flowchart/story/NodeConnectGenerator.h"

#include "engine/kernel/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Halfday::NodeConnectGenerator;
using Strings = std::vector<std::string>;

TEST(StoryRoutes, TheFirstTableInTheMergeOrderWinsAKey) {
  Engine::Runtime runtime;
  auto object = Engine::GameObject::Create("Routes");
  auto routes = object->AddComponent<NodeConnectGenerator>();
  // Filled against the merge order, so a merge in field order or in reverse would show.
  routes->_checkpointNodeConnection = {{"Checkpoint_Day2", {"Teyra_Event1_S1"}}, {"Shared", {"checkpoint"}}};
  routes->_daskaNodeConnection = {{"Shared", {"daska"}}};
  routes->_teyraConnection = {{"Shared", {"teyra"}}, {"Teyra_Prologue_S2", {"Checkpoint_Day2"}}};
  routes->_prologueConnection = {{"Teyra_Prologue_S1", {"Teyra_Prologue_S2", "Teyra_Prologue_S3"}}};
  routes->_volmarinConnection = {{"Teyra_Prologue_S1", {"Volmarin_Intro_D1_S1"}}};
  routes->MergeAllConnections();

  struct Row {
    const char* key;
    Strings followers;  // empty: not merged
  };
  const Row rows[] = {
      {"Teyra_Prologue_S1", {"Teyra_Prologue_S2", "Teyra_Prologue_S3"}},  // prologue over volmarin, not combined
      {"Shared", {"teyra"}},                                              // teyra over daska and checkpoint
      {"Teyra_Prologue_S2", {"Checkpoint_Day2"}},
      {"Checkpoint_Day2", {"Teyra_Event1_S1"}},  // only the checkpoint table has it
      {"Unknown", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const Strings* followers = routes->Followers(row.key);
    if (row.followers.empty()) {
      EXPECT_EQ(followers, nullptr);
      continue;
    }
    ASSERT_NE(followers, nullptr);
    EXPECT_EQ(*followers, row.followers);
  }
  Strings keys;
  for (const auto& [key, list] : routes->MergeNodeConnection()) keys.push_back(key);
  EXPECT_EQ(keys, (Strings{"Teyra_Prologue_S1", "Shared", "Teyra_Prologue_S2", "Checkpoint_Day2"}));

  // Each run starts from an empty map: a key gone from the tables is gone from the merge.
  routes->_checkpointNodeConnection.clear();
  routes->MergeAllConnections();
  EXPECT_EQ(routes->Followers("Checkpoint_Day2"), nullptr);
  EXPECT_EQ(routes->MergeNodeConnection().size(), 3u);
}

}  // namespace
