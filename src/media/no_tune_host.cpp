#include "media/hosted_tune.h"

// The desktop's game plays its tune itself.
media::HostedTune* media::TuneHost() { return nullptr; }
