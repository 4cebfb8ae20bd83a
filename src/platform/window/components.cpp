#include "platform/window/components.h"
