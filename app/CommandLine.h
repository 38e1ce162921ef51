#pragma once
// The command line of `halfday`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool Headless = false;
  std::int64_t Frames = 0;  // 0: until quit
  std::string DataDir;
  std::string AssetsDir;
  std::string Scene = "Starter";
  std::string ManifestUrl;  // the video pack server's manifest; empty: none
  std::string InputScript;  // headless only: scripted input played on the virtual clock
  std::string PlayScript;   // a play script (clicks, keys, waits) on the virtual clock
  std::string EventLog;     // where the play script's log goes
  std::string Screenshots;  // the folder of the play script's screenshots
};

// nullopt with error set when the arguments are wrong.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
extern const char* const kUsage;
