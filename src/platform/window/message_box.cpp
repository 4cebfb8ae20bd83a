#include "platform/window/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <new>

namespace platform {
namespace {

// The box's process id, written by the child itself: the parent never learns it from SDL.
// A shared page, so the child's write is seen by the parent's signal handler.
std::atomic<pid_t>* gBoxChild = nullptr;
// Set in the showing thread only; a forked child sees the value it had at the fork.
volatile std::sig_atomic_t gShowing = 0;
pid_t gGamePid = 0;
struct sigaction gSaved[2] = {};
constexpr int kSignals[2] = {SIGTERM, SIGINT};

// Runs in every child forked while a box is showing: it dies with the game, whatever ends it.
void afterForkInChild() {
  if (gShowing == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gGamePid) _exit(1);  // the game ended before the line above
  for (const int sig : kSignals) std::signal(sig, SIG_DFL);
  gBoxChild->store(getpid());
}

// Closes the box, then lets the signal go on as it would have without one.
void onSignal(int sig) {
  const pid_t box = gBoxChild->load();
  if (box > 0) kill(box, SIGKILL);
  const struct sigaction& saved = gSaved[sig == SIGTERM ? 0 : 1];
  if ((saved.sa_flags & SA_SIGINFO) == 0 && saved.sa_handler != SIG_DFL && saved.sa_handler != SIG_IGN) {
    saved.sa_handler(sig);
    return;
  }
  if (saved.sa_handler == SIG_IGN) return;
  sigaction(sig, &saved, nullptr);  // the default: end the process
  raise(sig);
}

bool prepare() {
  static const bool ready = [] {
    void* page = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                      -1, 0);
    if (page == MAP_FAILED) return false;
    gBoxChild = new (page) std::atomic<pid_t>(0);
    gGamePid = getpid();
    return pthread_atfork(nullptr, nullptr, afterForkInChild) == 0;
  }();
  return ready;
}

}  // namespace

void ShowErrorBox(const std::string& title, const std::string& message, SDL_Window* parent) {
  if (!prepare()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), parent);
    return;
  }
  gBoxChild->store(0);
  struct sigaction ours = {};
  ours.sa_handler = onSignal;
  sigemptyset(&ours.sa_mask);
  for (std::size_t i = 0; i < 2; ++i) sigaction(kSignals[i], &ours, &gSaved[i]);
  gShowing = 1;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), parent);
  gShowing = 0;
  for (std::size_t i = 0; i < 2; ++i) sigaction(kSignals[i], &gSaved[i], nullptr);
  gBoxChild->store(0);
}

}  // namespace platform
