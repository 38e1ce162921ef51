#pragma once
// The result and download scenes' controllers, for scene data.
namespace Halfday {

void RegisterSideSceneComponents();

}  // namespace Halfday
