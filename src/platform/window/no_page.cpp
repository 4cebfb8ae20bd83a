// The desktop has no page: what the shared game tells the page goes nowhere here.
#include "platform/window/web/page.h"

extern "C" void chainballs_page_muted(int) {}
extern "C" void chainballs_page_score(const char*) {}
extern "C" void chainballs_page_level(int) {}
extern "C" int chainballs_page_kept_level(void) { return 0; }
