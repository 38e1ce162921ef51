#pragma once
// The sky: each pixel of a view shows the texel of an equirectangular picture that its ray
// points at. The picture's centre column faces +z, u grows with the yaw (atan2(x, z)), v runs
// from the zenith (0) to the nadir (1).
// Texture coordinates are exact on a grid every CellSize pixels and interpolated between, u
// unwrapped across the seam per cell; a cell where that could stray (about a pole, or where the
// interpolation misses the exact point by half a pixel in its middle or on its edges) is exact
// per pixel. Cell rows are shared out to the worker pool while the caller waits.
#include "engine/render/DrawList.h"
#include "engine/render/Projection.h"

#include <cstdint>

namespace Engine {

class WorkerPool;

// The exact mapping: texture coordinates (0..1, v down) of a world direction.
Vector2 SkyTextureCoordinates(Vector3 direction);
// And back: the unit direction of texture coordinates.
Vector3 SkyDirection(Vector2 uv);

// An RGBA picture, rows top down, tightly packed.
struct SkySource {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  bool linear = true;  // bilinear sampling, else nearest
};

// Four bytes a pixel, rows top down, the view's size. RGBA, or BGRA when swapRedBlue.
struct SkyTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  bool swapRedBlue = false;
};

class SkyRemap {
 public:
  static constexpr int CellSize = 16;

  // Fills the target with the picture seen through the view (its rotation and field of view;
  // the sky is at infinity), times the tint. Without workers, on the calling thread. True when
  // every pixel written is opaque.
  static bool Fill(const CameraView& view, const SkySource& source, Color32 tint, const SkyTarget& target,
                   WorkerPool* workers);
  // The view no finer than the picture: its pixels at most a texel apart at its centre (at
  // least one pixel each way, never larger than the view). A renderer that filters while it
  // stretches fills this many and stretches them over the view: where the picture is magnified
  // the finer pixels would only repeat its texels.
  static CameraView AtPictureResolution(const CameraView& view, int pictureHeight);
  // The texture coordinates Fill samples along one row (0 at the top), view.Width of them; u
  // may lie outside 0..1 (the picture wraps around).
  static void RowCoordinates(const CameraView& view, int row, Vector2* out);
};

}  // namespace Engine
