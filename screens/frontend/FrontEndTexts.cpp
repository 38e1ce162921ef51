/*
 * Turns resolutions, byte counts and progress into display text and fractions, without any state.
 */
#include "screens/frontend/FrontEndTexts.h"

#include "core/qor/GameUtils.h"
#include "engine/localization/NumberText.h"

#include <algorithm>

#include <fmt/format.h>

namespace Halfday::FrontEnd {

using Engine::Localization::FormatFixed;

std::string ResolutionLabel(int resolution) {
  if (resolution == 1440) return "2K";
  if (resolution == 2160) return "4K";
  return fmt::format("{}p", resolution);
}

// A negative total counts as 0; 1048576 is 1024 × 1024.
float SizeInMegabytes(std::int64_t totalBytes) {
  return static_cast<float>(std::max<std::int64_t>(0, totalBytes)) / 1048576.0f;
}

float DownloadFraction(std::uint64_t downloaded, std::uint64_t total) {
  if (total == 0) return 0;
  // Clamped as integers before the casts, so the result can't pass 1.
  return static_cast<float>(std::min(downloaded, total)) / static_cast<float>(total);
}

std::string DownloadCountText(std::uint64_t downloaded, std::uint64_t total) {
  // The same clamp as the fraction's, so 5 bytes of 4 read as the full total and 100.00%.
  const std::uint64_t shown = std::min(downloaded, total);
  const float fraction = DownloadFraction(downloaded, total);
  return fmt::format("{} GB. / {} GB. ({}%)", FormatFixed(Qor::GameUtils::ConvertByteToGigabytes(shown), 2),
                     FormatFixed(Qor::GameUtils::ConvertByteToGigabytes(total), 2),
                     FormatFixed(static_cast<double>(fraction * 100.0f), 2));
}

// The percentage comes from fraction alone: 1, 0.5 and 4 give "1 / 4 (50.00%)".
std::string ExtractCountText(int completed, float fraction, int count) {
  return fmt::format("{} / {} ({}%)", completed, count, FormatFixed(static_cast<double>(fraction * 100.0f), 2));
}

}  // namespace Halfday::FrontEnd
