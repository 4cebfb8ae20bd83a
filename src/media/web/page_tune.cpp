// The page plays the tune: the game only says when, and whether muted.
#include "media/hosted_tune.h"
#include "platform/system/web/page.h"

namespace media {

namespace {

class PageTune final : public HostedTune {
 public:
  bool Open() override { return page::Fact("sound") != 0 && page::Tell("tune", std::string("play")) != 0; }
  void Mute(bool muted) override { page::Tell("muted", muted ? 1 : 0); }
  void Stop() override { page::Tell("tune", std::string("stop")); }
};

}  // namespace

HostedTune* TuneHost() {
  static PageTune tune;
  return &tune;
}

}  // namespace media
