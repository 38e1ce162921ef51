/*
 * Reads the drawn frame back from the renderer, shrinks it, makes it opaque, blurs it and uploads
 * the result as a new texture held by a shared handle. The deferred path registers an after-render
 * callback that runs the immediate path once. With no UI system or no renderer, the result is
 * nullptr.
 */
#include "engine/ui/ScreenCapture.h"

#include "engine/kernel/Log.h"
#include "engine/ui/UISystem.h"

namespace Engine::ScreenCapture {

PixelImage Downscale(const PixelImage& image, int factor) {
  if (factor <= 1 || image.Empty()) return image;
  // Sizes round down: 10 pixels at factor 4 give 2, and the last 2 are left out. The floor of 1
  // keeps a tiny image from vanishing.
  PixelImage out(std::max(1, image.width / factor), std::max(1, image.height / factor));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum[4] = {0, 0, 0, 0}, count = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          int sx = x * factor + dx, sy = y * factor + dy;
          // Taken only when the image is smaller than the factor; count then covers just the
          // pixels present.
          if (sx >= image.width || sy >= image.height) continue;
          const std::uint8_t* p = image.At(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
          ++count;
        }
      for (int c = 0; c < 4; ++c) out.At(x, y)[c] = static_cast<std::uint8_t>(sum[c] / std::max(1, count));
    }
  return out;
}

std::shared_ptr<TextureHandle> CaptureNow(int blurRadius, int downscale) {
  UISystem* ui = UISystem::Current();
  Renderer* renderer = ui ? ui->GetRenderer() : nullptr;
  if (!renderer) {
    Log::Error("Screen capture needs a running UI renderer");
    return nullptr;
  }
  auto pixels = renderer->ReadPixels();
  if (!pixels) return nullptr;
  PixelImage image = Downscale(*pixels, downscale);
  // The capture is shown as a backdrop: opaque.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  BoxBlur(image, blurRadius);
  TextureId id = renderer->CreateTexture(image);
  if (!id) return nullptr;
  return std::make_shared<TextureHandle>(*renderer, id);
}

void CaptureAfterRender(int blurRadius, int downscale, std::function<void(std::shared_ptr<TextureHandle>)> done) {
  UISystem* ui = UISystem::Current();
  if (!ui) {
    Log::Error("Screen capture needs a running UI renderer");
    done(nullptr);
    return;
  }
  // The id is known only once the callback has been built and registered, so both sides share it
  // through this pointer.
  auto id = std::make_shared<int>(0);
  *id = ui->AddAfterRender([ui, id, blurRadius, downscale, done = std::move(done)] {
    ui->RemoveAfterRender(*id);
    done(CaptureNow(blurRadius, downscale));
  });
}

}  // namespace Engine::ScreenCapture
