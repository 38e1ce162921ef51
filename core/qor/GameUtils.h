#pragma once
// Stateless helpers the whole game calls: ending subscription lists, byte units, signed and
// coloured numbers, object spawning and small game maths.
#include "core/qor/MeshResolution.h"
#include "core/qor/TerrainMesh.h"
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"
#include "engine/reactive/Disposable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Text;
}

namespace Qor {

class GameUtils {
 public:
  // Disposes every entry in list order, then empties the list. A disposal that throws ends
  // the call with the list as it was.
  static void RemoveIDisposable(std::vector<Engine::Disposable>& list);
  static void RemoveIDisposable(Engine::DisposableList& list);

  static double ConvertBytesToMegabytes(std::uint64_t bytes);
  static double ConvertByteToGigabytes(std::uint64_t bytes);

  // "+5" above 0, else the plain number ("0", "-3"); text is not used.
  static std::string SetSignedNumberString(std::string_view text, int value);

  // UI members, in halfday_core_qor_ui.
  // The increase colour above 0, the decrease colour below; 0 leaves the colour as it is.
  static void SetColorNumberString(Engine::Text& text, int value, Engine::Color increase, Engine::Color decrease);
  // Whether a UI object on layer lies under the screen point (false without an event system).
  static bool IsMouseOverUI(Engine::Vector2 screenPoint, int layer);

  // A copy of original at transform's local position (taken as a world position) with no
  // rotation, under transform when asChild; destroyed after seconds of game time. Nothing
  // happens without an original.
  static void SpawnObjectWithDestroyDuration(const Engine::Ref<Engine::GameObject>& original,
                                             const Engine::Ref<Engine::GameObject>& transform, bool asChild,
                                             float seconds);
  // Walks up from object: returns the first object whose parent's tag differs from tag;
  // nullptr at the top of the hierarchy.
  static Engine::GameObject* FindParentWithTag(Engine::GameObject* object, std::string_view tag);

  // One correction of 360 below −360 or above 360, then the clamp.
  static float ClampAngle(float angle, float min, float max);
  // The level for an amount of experience, 1 to 101.
  static int ConvertExpToLV(int experience);
  static MeshData ConvertTerrainToMesh(const TerrainData& terrain, MeshResolution resolution,
                                       Engine::Vector3 position);
};

}  // namespace Qor
