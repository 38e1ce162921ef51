/*
 * Moves images between disk and PixelImage through temporary SDL surfaces. Loading converts
 * whatever was decoded to RGBA bytes and copies them out; saving wraps the existing pixels without
 * a copy. The surfaces made on the way are freed before returning.
 */
#include "engine/render/PngFile.h"

#include "engine/kernel/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace Engine {

std::optional<PixelImage> LoadPng(const std::filesystem::path& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    Log::Error("Could not load the image '{}': {}", path.string(), IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::Error("Could not convert the image '{}': {}", path.string(), SDL_GetError());
    return std::nullopt;
  }
  PixelImage image(rgba->w, rgba->h);
  // Row by row, because a surface's pitch may exceed width * 4 when its rows are padded, while
  // PixelImage rows are packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_FreeSurface(rgba);
  return image;
}

bool SavePng(const PixelImage& image, const std::filesystem::path& path) {
  if (image.Empty()) return false;
  // The surface borrows image.pixels, so SDL_FreeSurface later leaves that memory alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                            image.width, image.height, 32, image.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) Log::Error("Could not save the image '{}': {}", path.string(), IMG_GetError());
  return rc == 0;
}

}  // namespace Engine
