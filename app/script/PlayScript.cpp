/*
 * Turns the text of a play script into a list of checked steps and plays none of them.
 * ReadPlayScript cuts the text into lines, drops comments and blank lines and hands the words of
 * each remaining line to ReadStep, which checks their number and values. The first bad line ends
 * the reading with its file name and line number in error, so a script is either accepted whole or
 * not at all.
 */
#include "app/script/PlayScript.h"

#include "app/script/EventLog.h"
#include "engine/files/FileSystem.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace Halfday::Script {

namespace {

// Splits at any run of whitespace and knows no quoting, so "a b" in quotes is still two words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// One trailing s is optional, so "1.5" and "1.5s" both give 1.5, while "1.5ms" fails at the m.
// from_chars also accepts "inf" and "nan", hence the check for a finite value. Zero passes;
// callers that need more test for it.
std::optional<double> Seconds(const std::string& word) {
  std::string_view text = word;
  if (text.ends_with('s')) text.remove_suffix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// Unlike Seconds this takes negative values, which a drag to the left or up needs, but none beyond
// 100000 either way.
bool Number(const std::string& word, float& value) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) && std::fabs(value) <= 1e5f;
}

// A drag longer than this is a typo, not a gesture.
constexpr int kMaxDragFrames = 600;

bool IsPlainName(const std::string& word) {
  // The cast is needed because isalnum is undefined for negative char values, which bytes outside
  // ASCII can have. An empty word passes the loop untested and is caught by the return.
  for (char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return !word.empty();
}

// The step of one line, or the reason it is wrong.
std::optional<Step> ReadStep(const std::vector<std::string>& w, std::string& why) {
  Step step;
  // There is at least one word, since ReadPlayScript skips lines without any.
  const std::string& verb = w[0];
  auto one = [&](StepKind kind, const char* what) -> std::optional<Step> {
    if (w.size() != 2) {
      why = fmt::format("\"{}\" takes one {}", verb, what);
      return std::nullopt;
    }
    step.Kind = kind;
    step.Argument = w[1];
    return step;
  };
  if (verb == "click") return one(StepKind::Click, "object path");
  if (verb == "touch") return one(StepKind::Touch, "object path");
  if (verb == "pad") return one(StepKind::Pad, "object path");
  if (verb == "drag") {
    float numbers[4];
    // Once read is false it stays false and the later parts are skipped, so the words are indexed
    // only when all six are there, and the step is filled only from numbers that passed.
    bool read = w.size() == 6;
    for (int i = 0; read && i < 4; ++i) read = Number(w[i + 1], numbers[i]);
    int frames = 0;
    if (read) {
      auto [end, ec] = std::from_chars(w[5].data(), w[5].data() + w[5].size(), frames);
      read = ec == std::errc() && end == w[5].data() + w[5].size() && frames >= 1 && frames <= kMaxDragFrames;
    }
    if (!read) {
      why = fmt::format("expected \"drag X Y DX DY FRAMES\": numbers of pixels and 1 to {} frames", kMaxDragFrames);
      return std::nullopt;
    }
    step.Kind = StepKind::Drag;
    step.X = numbers[0];
    step.Y = numbers[1];
    step.DX = numbers[2];
    step.DY = numbers[3];
    step.Frames = frames;
    return step;
  }
  if (verb == "key") return one(StepKind::Key, "keyboard key (enter, escape, space, a ...)");
  if (verb == "button") return one(StepKind::Button, "gamepad button (buttonSouth, buttonEast, start ...)");
  if (verb == "screenshot") {
    // A wrong word count has already set its own reason, so an empty result goes back unchanged.
    auto read = one(StepKind::Screenshot, "picture name");
    if (read && !IsPlainName(read->Argument)) {
      why = "a picture name is letters, digits, '_' and '-' only";
      return std::nullopt;
    }
    return read;
  }
  if (verb == "wait") {
    if (w.size() == 2) {
      auto seconds = Seconds(w[1]);
      if (!seconds) {
        why = fmt::format("\"{}\" is not a number of seconds", w[1]);
        return std::nullopt;
      }
      step.Kind = StepKind::Wait;
      step.Seconds = *seconds;
      return step;
    }
    // The limit is the last word and "within" the one before it, in both forms. "wait event NAME
    // VALUE within 5" has six words, with "within" at index 4 and the value at 3; without a value
    // there are five, and "within" is at 3.
    const bool withValue = w.size() == 6 && w[1] == "event";
    if ((w.size() == 5 || withValue) && (w[1] == "event" || w[1] == "screen") && w[w.size() - 2] == "within") {
      auto seconds = Seconds(w.back());
      // A limit of zero is refused here, though a plain wait may be zero seconds long.
      if (!seconds || *seconds <= 0) {
        why = fmt::format("\"{}\" is not a limit in seconds", w.back());
        return std::nullopt;
      }
      if (withValue) step.Value = w[3];
      step.Kind = w[1] == "event" ? StepKind::WaitEvent : StepKind::WaitScreen;
      // A misspelt event is reported at reading time instead of running into its time limit.
      // Screen names are not checked.
      if (step.Kind == StepKind::WaitEvent && !IsLoggedEvent(w[2])) {
        why = fmt::format("\"{}\" is not a hub event the log keeps", w[2]);
        return std::nullopt;
      }
      step.Argument = w[2];
      step.Seconds = *seconds;
      return step;
    }
    why = "expected \"wait SECONDS\", \"wait event NAME [VALUE] within SECONDS\" or \"wait screen NAME within SECONDS\"";
    return std::nullopt;
  }
  if (verb == "expect") {
    const bool text = w.size() >= 4 && w[1] == "text";
    if (!text && !(w.size() == 3 && (w[1] == "locked" || w[1] == "shown" || w[1] == "hidden"))) {
      why =
          "expected \"expect text PATH TEXT\", \"expect locked PATH\", \"expect shown PATH\" or \"expect hidden PATH\"";
      return std::nullopt;
    }
    step.Kind = StepKind::Expect;
    step.Value = w[1];
    step.Argument = w[2];
    if (text) {
      // The words are joined with single spaces, so wider gaps in the script do not survive. As at
      // least one word of text is required, a bare pair of quotes stands for the empty text.
      for (std::size_t i = 3; i < w.size(); ++i) step.Expected += (i > 3 ? " " : "") + w[i];
      if (step.Expected == "\"\"") step.Expected.clear();
    }
    return step;
  }
  why = fmt::format("unknown step \"{}\"", verb);
  return std::nullopt;
}

}  // namespace

std::string PlayScript::Where(const Step& step) const { return fmt::format("{}:{}", FileName, step.Line); }

std::optional<PlayScript> ReadPlayScript(std::string_view text, std::string fileName, std::string& error) {
  PlayScript script;
  script.FileName = std::move(fileName);
  int number = 0;
  std::size_t start = 0;
  // The comparison includes the end so that an empty last line is counted too; after the last line
  // start is size + 1, which ends the loop. An empty text gives a script without steps, not an
  // error.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A '#' starts a comment wherever it stands, even inside a path or an expected text.
    std::string_view content = line.substr(0, line.find('#'));
    std::vector<std::string> words = Words(content);
    if (words.empty()) continue;
    std::string why;
    std::optional<Step> step = ReadStep(words, why);
    if (!step) {
      error = fmt::format("{}:{}: {}", script.FileName, number, why);
      return std::nullopt;
    }
    step->Line = number;
    // The line has at least one word, so both searches find a character. "  wait 2  # menu" is
    // kept as "wait 2".
    step->Text = std::string(content.substr(content.find_first_not_of(" \t")));
    step->Text.erase(step->Text.find_last_not_of(" \t") + 1);
    script.Steps.push_back(std::move(*step));
  }
  return script;
}

std::optional<PlayScript> LoadPlayScript(const std::filesystem::path& file, std::string& error) {
  std::string text;
  // When the file cannot be read, the reason from ReadText is passed on without a line number.
  if (!Engine::Files::ReadText(file, text, &error)) return std::nullopt;
  return ReadPlayScript(text, file.string(), error);
}

}  // namespace Halfday::Script
