/*
 * Opens each next popup by taking it from the object pool by name.
 */
#include "debug/testscenes/POCPopups.h"

#include "core/pools/ObjectPoolManager.h"
#include "core/pools/ReturnToPool.h"

namespace Halfday {

void POCPopup1::OpenPopup2() { ObjectPoolManager::Instance()->Get("Popup2", RootName::GameObject); }

void POCPopup2::OpenPopup3() { ObjectPoolManager::Instance()->Get("Popup3", RootName::GameObject); }

void POCPopup2::ClosePopup() {
  // A popup without the ReturnToPool component stays as it is.
  if (auto back = GetComponent<ReturnToPool>()) back->Release();
}

}  // namespace Halfday
