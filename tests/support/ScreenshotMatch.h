#pragma once
// Compares a rendered image with its stored reference PNG. Small differences (a font hinting
// change) pass; a moved or missing element does not. HALFDAY_UPDATE_SCREENSHOTS=1 rewrites the
// reference instead; a mismatch leaves the rendered image beside the test as <name>-actual.png.
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

// False (with a failure recorded) when the image differs; true when it matches or when the
// reference was rewritten.
inline bool MatchesReference(const Engine::PixelImage& pixels, const std::filesystem::path& reference) {
  if (std::getenv("HALFDAY_UPDATE_SCREENSHOTS")) {
    EXPECT_TRUE(Engine::SavePng(pixels, reference));
    return true;
  }
  auto expected = Engine::LoadPng(reference);
  if (!expected) {
    ADD_FAILURE() << "missing reference " << reference;
    return false;
  }
  if (expected->width != pixels.width || expected->height != pixels.height) {
    ADD_FAILURE() << "the reference is " << expected->width << "x" << expected->height << ", the image "
                  << pixels.width << "x" << pixels.height;
    return false;
  }
  int differing = 0;
  double totalDifference = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        int d = std::abs(pixels.At(x, y)[c] - expected->At(x, y)[c]);
        worst = std::max(worst, d);
        totalDifference += d;
      }
      if (worst > 48) ++differing;
    }
  double pixelCount = static_cast<double>(pixels.width) * pixels.height;
  if (differing <= pixelCount * 0.002 && totalDifference / (pixelCount * 3) < 1.0) return true;
  auto actual = std::filesystem::current_path() / (reference.stem().string() + "-actual.png");
  Engine::SavePng(pixels, actual);
  ADD_FAILURE() << differing << " pixels differ from " << reference << "; the rendered image is in " << actual;
  return false;
}

}  // namespace TestSupport
