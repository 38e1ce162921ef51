// A zip unpacked while it arrives: the archive written in prefixes as a download appends them,
// staged after each, then extracted with the staged files. What is staged stands only where the
// central directory agrees with it; everything else comes from the archive as usual.
#include "engine/zip/EarlyExtraction.h"
#include "engine/zip/ZipExtract.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace fs = std::filesystem;
using Engine::EarlyExtraction;
using Engine::ExtractArchive;
using Engine::ExtractFault;
using Engine::ExtractOptions;
using Engine::ZipReader;
using TestSupport::MakeZip;
using TestSupport::Noise;
using TestSupport::Pattern;
using TestSupport::ReadWhole;
using TestSupport::TempFolder;
using TestSupport::TreeOf;
using TestSupport::WriteWhole;
using Kind = TestSupport::ZipFixtureEntry;
using Tree = std::vector<std::string>;

// The zip at `whole` arriving at `arriving` in pieces of `piece` bytes, staged after each.
void Arrive(const fs::path& whole, const fs::path& arriving, std::size_t piece, EarlyExtraction& early) {
  const std::string bytes = ReadWhole(whole);
  WriteWhole(arriving, "");
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    std::ofstream(arriving, std::ios::binary | std::ios::app) << bytes.substr(at, piece);
    early.Advance(std::min(bytes.size(), at + piece));
  }
}

Engine::ExtractResult ExtractStaged(const fs::path& zipPath, const fs::path& target, EarlyExtraction& early) {
  std::string error;
  auto zip = ZipReader::Open(zipPath, &error);
  EXPECT_TRUE(zip) << error;
  if (!zip) return {ExtractFault::Archive, {}, error};
  ExtractOptions options;
  options.Staged = [&](const ZipReader& reader, const Engine::ZipEntry& entry) { return early.Staged(reader, entry); };
  return ExtractArchive(*zip, target, options);
}

// Replaces the first occurrence only: an entry's name in its local header, not in the directory.
void PatchFirst(const fs::path& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadWhole(path);
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, to.size(), to);
  WriteWhole(path, bytes);
}

// The checksum field of the named entry's central directory record, overwritten.
void PatchCentralCrc(const fs::path& path, const std::string& name) {
  std::string bytes = ReadWhole(path);
  for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 1))
    if (bytes.compare(at + 46, name.size(), name) == 0) {
      bytes[at + 16] = static_cast<char>(bytes[at + 16] ^ 0x5a);
      WriteWhole(path, bytes);
      return;
    }
  FAIL() << "no central record for " << name;
}

// Noise, so any 16 bytes of it occur once in the archive (FlipStoredByte needs that).
const std::string kSmall = Pattern(300000, 'a'), kLarge = Noise(5 << 20), kText = "the end";

std::vector<Kind> Entries() {
  return {{"a.bin", kSmall}, {"dir/", "", Kind::Folder}, {"dir/b.bin", kLarge}, {"empty", ""}, {"c.txt", kText}};
}

// However the archive comes (pieces splitting headers and data anywhere, or whole), every file
// entry is staged once it is in, and the extraction takes each staged file instead of writing it.
TEST(EarlyExtraction, EntriesStagedAsTheyArriveAreMovedIntoPlace) {
  for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 20, std::size_t{64} << 20}) {
    SCOPED_TRACE(piece);
    TempFolder dir;
    MakeZip(dir / "whole.zip", Entries());
    EarlyExtraction early(dir / "pack.zip", dir / "staging");
    Arrive(dir / "whole.zip", dir / "pack.zip", piece, early);
    EXPECT_EQ(early.StagedCount(), 3u);
    const auto result = ExtractStaged(dir / "pack.zip", dir / "out", early);
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(early.StagedCount(), 0u);  // each staged file handed out, none written again
    EXPECT_EQ(TreeOf(dir / "out"), (Tree{"a.bin", "c.txt", "dir/", "dir/b.bin", "empty"}));
    EXPECT_TRUE(ReadWhole(dir / "out/a.bin") == kSmall);
    EXPECT_TRUE(ReadWhole(dir / "out/dir/b.bin") == kLarge);
    EXPECT_EQ(ReadWhole(dir / "out/c.txt"), kText);
    early.Discard();
    EXPECT_FALSE(fs::exists(dir / "staging"));
  }
}

// Each damage an arriving zip can carry: the staged copy is never what decides. A damaged
// entry is not staged and the archive's own check refuses it; an entry whose local header the
// directory contradicts is extracted from the archive as the directory says, or refused.
TEST(EarlyExtraction, ALocalHeaderAloneIsNeverTrusted) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    std::size_t staged;
    ExtractFault fault;
    Tree tree;
    bool disagrees;  // a staged file was turned down
  };
  const Tree all{"a.bin", "c.txt", "dir/", "dir/b.bin", "empty"};
  const std::vector<Case> cases{
      {"a flipped byte in an entry's data",
       [](const fs::path& zip) { TestSupport::FlipStoredByte(zip, kLarge, kLarge.size() / 2); }, 2,
       ExtractFault::Archive, {"a.bin", "dir/"}, false},
      {"a local name the directory does not share",
       [](const fs::path& zip) { PatchFirst(zip, "a.bin", "x.bin"); }, 3, ExtractFault::None, all, true},
      {"a directory checksum the local header does not share",
       [](const fs::path& zip) { PatchCentralCrc(zip, "c.txt"); }, 3, ExtractFault::Archive,
       {"a.bin", "dir/", "dir/b.bin", "empty"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    TestSupport::LogCapture log;
    MakeZip(dir / "whole.zip", Entries());
    c.damage(dir / "whole.zip");
    EarlyExtraction early(dir / "pack.zip", dir / "staging");
    Arrive(dir / "whole.zip", dir / "pack.zip", 1 << 20, early);
    EXPECT_EQ(early.StagedCount(), c.staged);
    const auto result = ExtractStaged(dir / "pack.zip", dir / "out", early);
    EXPECT_EQ(result.Fault, c.fault) << result.Error;
    EXPECT_EQ(TreeOf(dir / "out"), c.tree);
    EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "disagrees"), c.disagrees);
    if (c.fault == ExtractFault::None) {
      EXPECT_TRUE(ReadWhole(dir / "out/a.bin") == kSmall);
    }
    early.Discard();
  }
}

// A compressed entry ends the staging: it and everything after come from the archive at the end.
TEST(EarlyExtraction, ACompressedEntryLeavesTheRestToTheEnd) {
  TempFolder dir;
  MakeZip(dir / "whole.zip", {{"a.bin", kSmall}, {"z.bin", kLarge, Kind::File, true}, {"c.txt", kText}});
  EarlyExtraction early(dir / "pack.zip", dir / "staging");
  Arrive(dir / "whole.zip", dir / "pack.zip", 65536, early);
  EXPECT_EQ(early.StagedCount(), 1u);
  const auto result = ExtractStaged(dir / "pack.zip", dir / "out", early);
  ASSERT_TRUE(result.Ok()) << result.Error;
  EXPECT_TRUE(ReadWhole(dir / "out/z.bin") == kLarge);
  EXPECT_EQ(ReadWhole(dir / "out/c.txt"), kText);
}

// Stopped, it stages nothing more; the extraction then writes everything from the archive.
TEST(EarlyExtraction, AStoppedStagingLeavesEverythingToTheEnd) {
  TempFolder dir;
  MakeZip(dir / "pack.zip", Entries());
  EarlyExtraction early(dir / "pack.zip", dir / "staging");
  early.Stop();
  early.Advance(fs::file_size(dir / "pack.zip"));
  EXPECT_EQ(early.StagedCount(), 0u);
  const auto result = ExtractStaged(dir / "pack.zip", dir / "out", early);
  ASSERT_TRUE(result.Ok()) << result.Error;
  EXPECT_TRUE(ReadWhole(dir / "out/dir/b.bin") == kLarge);
}

}  // namespace
