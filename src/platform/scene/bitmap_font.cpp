#include "platform/scene/bitmap_font.h"
