#pragma once
// The one way an error line reaches the player: the program's name, then the text, one line
// where the platform puts such lines (stderr on the desktop, the page's line in a browser).
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace platform {

class LineReporter {
 public:
  // Where a whole line goes, without its newline; an empty sink writes stderr.
  using Sink = std::function<void(const std::string& line)>;

  explicit LineReporter(std::string program) : program_(std::move(program)) {}
  LineReporter(const LineReporter&) = delete;
  LineReporter& operator=(const LineReporter&) = delete;

  // The program's name: the window class, the error box's title, every line's start.
  const std::string& Program() const { return program_; }

  void Report(const std::string& text) const {
    const std::string line = program_ + ": " + text;
    if (sink_)
      sink_(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The platform's place for lines while it is up (the page); nullptr: stderr again.
  void SetSink(Sink sink) { sink_ = std::move(sink); }

 private:
  const std::string program_;
  Sink sink_;
};

}  // namespace platform
