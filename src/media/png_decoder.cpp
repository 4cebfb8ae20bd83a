#include "media/png_decoder.h"
