/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * combinations that the pass itself cannot judge, since options may come in any order. The first
 * mistake ends the parse with its message in error and nullopt returned, so a half-filled
 * CommandLine never reaches the caller.
 */
#include "app/CommandLine.h"

#include <charconv>

const char* const kUsage =
    "usage: halfday [--headless] [--frames N] [--data-dir DIR] [--assets-dir DIR]\n"
    "               [--manifest-url URL] [--input-script FILE] [SCENE]\n"
    "               [--script FILE [--event-log FILE] [--screenshots DIR]]\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  bool sceneGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i onto it, so the loop's own ++i
    // steps past the value. With {"--frames", "10", "Map"} i goes from 0 to 1 here, and the loop
    // goes on at 2 with the scene name.
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string(option) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--headless") {
      line.Headless = true;
    } else if (a == "--frames") {
      const std::string* v = value("--frames");
      if (!v) return std::nullopt;
      // from_chars stops at the first character it cannot use, so end has to reach the end of the
      // value as well: "10x" reads as 10 and is still refused. A number too large for Frames comes
      // back in ec.
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), line.Frames);
      if (ec != std::errc() || end != v->data() + v->size() || line.Frames < 0) {
        error = "--frames needs a whole number of frames, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--data-dir") {
      const std::string* v = value("--data-dir");
      if (!v) return std::nullopt;
      line.DataDir = *v;
    } else if (a == "--assets-dir") {
      const std::string* v = value("--assets-dir");
      if (!v) return std::nullopt;
      line.AssetsDir = *v;
    } else if (a == "--manifest-url") {
      const std::string* v = value("--manifest-url");
      if (!v) return std::nullopt;
      line.ManifestUrl = *v;
    } else if (a == "--input-script") {
      const std::string* v = value("--input-script");
      if (!v) return std::nullopt;
      line.InputScript = *v;
    } else if (a == "--script" || a == "--event-log" || a == "--screenshots") {
      // The reference a was bound before value() moves i, so it still names the option when the
      // line below picks the field to fill.
      const std::string* v = value(a.c_str());
      if (!v) return std::nullopt;
      (a == "--script" ? line.PlayScript : a == "--event-log" ? line.EventLog : line.Screenshots) = *v;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (!sceneGiven) {
      line.Scene = a;
      sceneGiven = true;
    } else {
      error = "only one scene can be given";
      return std::nullopt;
    }
  }
  if (!line.InputScript.empty() && !line.Headless) {
    error = "--input-script plays only with --headless";
    return std::nullopt;
  }
  if (line.PlayScript.empty() && (!line.EventLog.empty() || !line.Screenshots.empty())) {
    error = "--event-log and --screenshots belong to a --script run";
    return std::nullopt;
  }
  if (!line.PlayScript.empty() && !line.InputScript.empty()) {
    error = "--script and --input-script cannot be played together";
    return std::nullopt;
  }
  return line;
}
