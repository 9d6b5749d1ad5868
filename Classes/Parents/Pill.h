// A rounded bar of one colour: a rectangle between two discs (the pack's "caption-cap" picture), or a
// plain rectangle when the pack lacks the picture. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/ui/Layout.h"

// A widget of `size` (its anchor at the lower-left corner) filled with `color`, its ends rounded with
// half its height. Autoreleased.
eng::ui::Layout* createPill(const eng::Size& size, const eng::Color3B& color);
