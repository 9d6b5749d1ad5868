// The scene loader's reader for the parental gate's custom node class. Main thread.
#pragma once

#include "engine/scene/PlainNodeReader.h"

// Builds the gate file's nodes of the class registered as "CaptchaPopupNodeReader": plain nodes with the
// stored properties. One instance: getInstance() creates it on first use, purge() deletes it.
class CaptchaPopupReader : public eng::PlainNodeReader<CaptchaPopupReader> {};
