// Compiles every public header of the core on its own terms.
#include "engine/core/Core.h"
