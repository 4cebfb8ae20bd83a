#include "platform/window/application.h"
