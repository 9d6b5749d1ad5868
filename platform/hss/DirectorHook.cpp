// The capture output's frame listener.
#include "hss/DirectorHook.h"

#include "engine/core/Director.h"
#include "hss/backends/CaptureOutput.h"

namespace hss {

int attachCaptureToDirector() {
    return eng::Director::getInstance()->addFrameListener([](double dt) { CaptureOutput::advance(dt); });
}

}  // namespace hss
