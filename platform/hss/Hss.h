// The sound kit: a speaker that decodes Ogg Vorbis sounds and mixes 128 channels on its own audio thread.
#pragma once

#include "hss/Channel.h"
#include "hss/Flags.h"
#include "hss/Sound.h"
#include "hss/SoundListener.h"
#include "hss/Speaker.h"

namespace hss {

// Creates a closed speaker. `vm` is the process's Java VM (may be null: the desktop backends do not use
// it). The caller owns the speaker and deletes it to close it. Never null. Main thread.
Speaker* createSpeaker(JavaVM* vm);

}  // namespace hss
