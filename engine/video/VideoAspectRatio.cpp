/*
 * Scales the video by mode, centres it on the target, clips it, then maps the visible part back to
 * source pixels through the same scale.
 */
#include "engine/video/VideoAspectRatio.h"

#include <algorithm>
#include <cmath>

namespace Engine {

VideoOutputGeometry FitVideo(int videoWidth, int videoHeight, int targetWidth, int targetHeight,
                             VideoAspectRatio mode) {
  VideoOutputGeometry g;
  g.Width = targetWidth;
  g.Height = targetHeight;
  // Without positive sizes the scales would divide by zero or mean nothing, so only the target
  // size is filled in.
  if (videoWidth <= 0 || videoHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return g;
  const double fitW = double(targetWidth) / videoWidth, fitH = double(targetHeight) / videoHeight;
  double sx = 1, sy = 1;
  switch (mode) {
    case VideoAspectRatio::NoScaling: break;
    case VideoAspectRatio::FitVertically: sx = sy = fitH; break;
    case VideoAspectRatio::FitHorizontally: sx = sy = fitW; break;
    case VideoAspectRatio::FitInside: sx = sy = std::min(fitW, fitH); break;
    case VideoAspectRatio::FitOutside: sx = sy = std::max(fitW, fitH); break;
    case VideoAspectRatio::Stretch: sx = fitW; sy = fitH; break;
  }
  // The scaled picture centred on the target, then clipped to it.
  const double x0 = (targetWidth - videoWidth * sx) / 2, y0 = (targetHeight - videoHeight * sy) / 2;
  // A negative x0 means cropping: 1920x1080 filling 1080x1080 gives x0 -420, left 0 and a source
  // offset of 420.
  const double left = std::max(0.0, x0), top = std::max(0.0, y0);
  const double right = std::min(double(targetWidth), x0 + videoWidth * sx);
  const double bottom = std::min(double(targetHeight), y0 + videoHeight * sy);
  g.X = int(std::lround(left));
  g.Y = int(std::lround(top));
  // Edges are rounded, not the size: 236.25 and 843.75 become 236 and 844, a height of 608.
  g.RectWidth = std::max(0, int(std::lround(right)) - g.X);
  g.RectHeight = std::max(0, int(std::lround(bottom)) - g.Y);
  // Subsampled chroma wants even source offsets.
  g.SourceX = int(std::lround((left - x0) / sx)) & ~1;
  g.SourceY = int(std::lround((top - y0) / sy)) & ~1;
  // The minimum keeps offset plus size inside the video.
  g.SourceWidth = std::min(videoWidth - g.SourceX, int(std::lround((right - left) / sx)));
  g.SourceHeight = std::min(videoHeight - g.SourceY, int(std::lround((bottom - top) / sy)));
  return g;
}

}  // namespace Engine
