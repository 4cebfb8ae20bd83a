#pragma once
// A backend with no window and no GL: the events a test queues, a drawable of the client
// size, and a log of what the driver asked of it. What the driver needs of a platform is all
// here, so that is all a platform supplies.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/form_driver.h"

namespace platform::test {

class NullBackend final : public WindowBackend {
 public:
  explicit NullBackend(std::vector<std::string>& log) : log_(log) {}

  std::deque<InputEvent> events;  // handed on at the next poll
  // What the window system has next for Run: each pass after the first brings the next batch
  // (after a resting one, the news that ends the wait). With none left, Run ends there.
  std::deque<std::vector<InputEvent>> news;
  int shows = 0, closes = 0, passes = 0;
  bool hovers = true;  // a mouse; false: a touch screen alone

  bool Open() override { return open_ = true; }
  void Close() override {
    open_ = false;
    ++closes;
  }
  bool IsOpen() const override { return open_; }
  int Scale() const override { return 1; }
  void Dress(const TForm&) override {}
  void Show() override { ++shows; }
  bool PointerHovers() const override { return hovers; }
  void DrawableSize(int& w, int& h) const override {
    w = kClientWidth;
    h = kClientHeight;
  }
  void Present() override { log_.push_back("present"); }
  void ShowError(const std::string& message) override { log_.push_back("error " + message); }
  const char* GraphicsName() const override { return "no graphics"; }
  void Poll(EventSink& sink) override {
    while (!events.empty()) {
      const InputEvent e = events.front();
      events.pop_front();
      if (!sink.Take(e)) return;
    }
  }
  void Run(const std::function<PassResult()>& pass) override {
    for (PassResult p = pass(); p != PassResult::Ended; p = pass()) {
      ++passes;
      if (p == PassResult::Resting) log_.push_back("wait");
      if (news.empty()) return;
      events.insert(events.end(), news.front().begin(), news.front().end());
      news.pop_front();
    }
  }

 private:
  std::vector<std::string>& log_;
  bool open_ = true;
};

// An application that only holds its form: handlers run as they are, errors go nowhere.
class FormOnlyHost final : public TFormHost {
 public:
  std::unique_ptr<TForm> form;
  TForm* MainForm() const override { return form.get(); }
  bool Guard(const std::function<void()>& handler) override {
    handler();
    return true;
  }
  void ShowException(const std::string&) override {}
  void DestroyMainForm() override { form.reset(); }
};

}  // namespace platform::test
