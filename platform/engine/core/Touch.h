// One finger (or mouse button) on the screen, in design coordinates (origin bottom left, y up).
// Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;

    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previousLocation; }
    Vec2 getStartLocation() const { return m_startLocation; }
    // Movement since the previous location.
    Vec2 getDelta() const { return m_location - m_previousLocation; }

    // Starts the touch at `location` (the dispatcher calls this).
    void setTouchInfo(int id, const Vec2& location);
    // Moves the touch; the old location becomes the previous one.
    void moveTo(const Vec2& location);

private:
    int m_id = 0;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

}  // namespace eng
