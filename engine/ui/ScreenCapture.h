#pragma once
// Screen captures: what has been drawn this frame, read back from the renderer (call it after
// the render stage: at the end of the frame, or through CaptureAfterRender), optionally
// shrunk and blurred on the CPU, as a texture for a raw image. Dropping the handle frees it.
#include "engine/ui/Sprite.h"

#include <functional>
#include <memory>

namespace Engine::ScreenCapture {

// nullptr (logged) when no renderer can read back.
std::shared_ptr<TextureHandle> CaptureNow(int blurRadius = 0, int downscale = 1);
// Captures right after the next frame is drawn and hands the texture over.
void CaptureAfterRender(int blurRadius, int downscale, std::function<void(std::shared_ptr<TextureHandle>)> done);

// Halves (or more) the size by averaging blocks of factor×factor pixels.
PixelImage Downscale(const PixelImage& image, int factor);

}  // namespace Engine::ScreenCapture
