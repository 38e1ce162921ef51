#pragma once
// The texts of the download road: the resolution label and size of a pack group, and the
// progress lines. Fixed English numbers (two decimals, halves away from zero).
#include <cstdint>
#include <string>

namespace Halfday::FrontEnd {

// "2K" for 1440, "4K" for 2160, otherwise "<resolution>p".
std::string ResolutionLabel(int resolution);
// The group's size in megabytes, as single precision and unrounded (1,610,612,736 → 1536).
float SizeInMegabytes(std::int64_t totalBytes);

// The bar of a download report: downloaded / total, 0 for an empty total, at most 1 (a count
// above the total is clamped for display).
float DownloadFraction(std::uint64_t downloaded, std::uint64_t total);
// "1.50 GB. / 3.00 GB. (50.00%)"
std::string DownloadCountText(std::uint64_t downloaded, std::uint64_t total);
// "1 / 4 (25.00%)"
std::string ExtractCountText(int completed, float fraction, int count);

}  // namespace Halfday::FrontEnd
