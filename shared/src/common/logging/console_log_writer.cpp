/*
 * Turns log messages into console lines of time, level mark, tag and text, and writes each one
 * through writeWholeLine. write() reads the clock from the settings once per message and passes
 * that time to formatLine. formatLine splits the time into local calendar fields plus
 * milliseconds, then calls formatTime to expand the date pattern. Settings and stream are fixed at
 * construction and never change, so concurrent writes share no mutable state here.
 */
#include "common/logging/console_log_writer.hpp"

#include <cstddef>
#include <utility>

#include "common/logging/line_output.hpp"

namespace zentavo::core {
namespace {

// Writes the value zero-padded to at least `width` digits, with the minus sign before the padding:
// -5 at width 3 gives "-005". A longer value is never cut, so 2024 at width 2 stays "2024".
void appendPadded(std::string& out, long long value, std::size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) {
    out.push_back('-');
  }
  if (digits.size() < width) {
    out.append(width - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

ConsoleLogWriter::ConsoleLogWriter(Settings settings, std::FILE* out)
    : settings_(std::move(settings)), out_(out) {}

std::shared_ptr<ConsoleLogWriter> ConsoleLogWriter::makeDefault(std::FILE* out) {
  return std::make_shared<ConsoleLogWriter>(Settings{}, out);
}

void ConsoleLogWriter::write(const LogMessage& message) {
  detail::writeWholeLine(out_, formatLine(message, settings_.clock()));
}

std::string ConsoleLogWriter::formatLine(const LogMessage& message,
                                         std::chrono::system_clock::time_point time) const {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  using std::chrono::seconds;

  // Flooring keeps the milliseconds non-negative for times before the epoch too: 1.5 s before the
  // epoch floors to -2 s with 500 ms left.
  const auto wholeSeconds = std::chrono::floor<seconds>(time);
  const auto millis = duration_cast<milliseconds>(time - wholeSeconds).count();
  const std::time_t timeT = std::chrono::system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  localtime_r(&timeT, &local);

  std::string line = formatTime(settings_.timeFormat, local, static_cast<int>(millis));
  line += ' ';
  const auto levelIndex = static_cast<std::size_t>(message.level);
  // A level outside the six marks prints no mark but still prints the slash and the tag.
  if (levelIndex < settings_.levelMarks.size()) {
    line += settings_.levelMarks[levelIndex];
  }
  line += '/';
  line += message.tag.value_or(settings_.defaultTag);
  line += ": ";
  if (message.text) {
    line += *message.text;
    if (message.failure) {
      line += " (" + *message.failure + ")";
    }
  } else if (message.failure) {
    line += *message.failure;
  } else {
    line += "null";
  }
  return line;
}

std::string ConsoleLogWriter::formatTime(std::string_view pattern, const std::tm& local,
                                         int millis) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char letter = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == letter) {
      ++run;
    }
    switch (letter) {
      case 'y':
        appendPadded(out, run == 2 ? (local.tm_year + 1900) % 100 : local.tm_year + 1900, run);
        break;
      case 'M':
        appendPadded(out, local.tm_mon + 1, run);
        break;
      case 'd':
        appendPadded(out, local.tm_mday, run);
        break;
      case 'H':
        appendPadded(out, local.tm_hour, run);
        break;
      case 'm':
        appendPadded(out, local.tm_min, run);
        break;
      case 's':
        appendPadded(out, local.tm_sec, run);
        break;
      case 'S':
        appendPadded(out, millis, run);
        break;
      default:
        out.append(pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

}  // namespace zentavo::core
