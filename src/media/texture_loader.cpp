#include "media/texture_loader.h"
