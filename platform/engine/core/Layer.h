// The layer: a full-screen node that receives input; the base of every level. Main thread only.
#pragma once

#include "engine/core/Node.h"

namespace eng {

struct Acceleration;
class Event;

class Layer : public Node {
public:
    // A new empty layer (autoreleased), or null when init fails.
    static Layer* create();
    // Set-up: sizes the layer to the director's window size; answers success.
    bool init() override;
    // Accelerometer handler for an acceleration listener the layer registers; nothing by default.
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

protected:
    Layer() = default;
};

}  // namespace eng
