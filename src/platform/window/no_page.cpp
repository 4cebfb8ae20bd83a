// The desktop has no page: what the shared game tells the page goes nowhere here.
#include "platform/window/web/page.h"

extern "C" void chainballs_page_muted(int) {}
