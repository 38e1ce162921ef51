#pragma once
// How a video's picture is fitted into a target (a render texture or the screen).
#include "engine/video/VideoDecoder.h"

namespace Engine {

enum class VideoAspectRatio {
  NoScaling = 0,        // the video's own pixel size, centred
  FitVertically = 1,    // the height fills the target, the width keeps the proportions
  FitHorizontally = 2,  // the width fills the target
  FitInside = 3,        // the whole picture, with bars
  FitOutside = 4,       // the whole target, cropping the picture
  Stretch = 5,          // the whole picture on the whole target, proportions lost
};

// The target-sized geometry for a video of videoWidth x videoHeight: where the picture goes
// (clipped to the target) and which part of the video is shown there.
VideoOutputGeometry FitVideo(int videoWidth, int videoHeight, int targetWidth, int targetHeight,
                             VideoAspectRatio mode);

}  // namespace Engine
