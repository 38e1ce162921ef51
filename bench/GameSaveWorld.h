#pragma once
// The records and the save component the story benchmarks save through: a gameplay record in
// "Gameplay/GameplayData" and a GameSave over the given slot list. Needs a running Runtime.
#include "core/persistence/PersistentDataCenter.h"
#include "engine/kernel/Object.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"

#include <string>
#include <vector>

namespace Bench {

inline Engine::Ref<Halfday::GameSave> PlaceGameSave(std::vector<std::string> slotList) {
  auto root = Engine::GameObject::Create("PersistentDataCenter");
  root->SetActive(false);
  Halfday::PersistentDataCenter::Holders holders;
  auto gameplay = Engine::GameObject::Create("GameplayData", root)->AddComponent<Halfday::GameplayData>();
  gameplay->DirectoryPath = "Gameplay";
  gameplay->Filename = "GameplayData";
  holders.Gameplay = gameplay;
  root->AddComponent<Halfday::PersistentDataCenter>()->SetHolders(std::move(holders));
  root->SetActive(true);
  auto saveObject = Engine::GameObject::Create("GameSave");
  saveObject->SetActive(false);
  auto save = saveObject->AddComponent<Halfday::GameSave>();
  save->SetSaveSlotList(std::move(slotList));
  saveObject->SetActive(true);
  return save;
}

}  // namespace Bench
