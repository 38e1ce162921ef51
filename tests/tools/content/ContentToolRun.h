/*
 * Runs the content tool through the shell and returns its exit status with stdout and stderr kept
 * apart, so tests can compare each on its own. The pipe carries stdout, while stderr goes through
 * a scratch file.
 */
#pragma once
// Runs the real halfday-content on a source folder, as an author would.
#include "tests/engine/files/TempFolder.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ContentTests {

struct ToolRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ToolRun RunContentTool(const std::filesystem::path& source, const std::filesystem::path& out) {
  TestSupport::TempFolder scratch;
  std::string command = std::string(HALFDAY_CONTENT_TOOL) + " --source '" + source.string() + "' --out '" +
                        out.string() + "' 2>'" + (scratch / "err").string() + "'";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.Out.append(buffer.data(), n);
  int status = pclose(pipe);
  // Exit stays -1 when the tool was ended by a signal.
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read after pclose, when the tool has finished writing, and while scratch still exists.
  run.Err = ReadAll(scratch / "err");
  return run;
}

}  // namespace ContentTests
