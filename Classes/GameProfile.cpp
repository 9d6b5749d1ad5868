// The launch profile applied outside a launch.
#include "Classes/GameProfile.h"

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/services/FileUtils.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace GameProfile {

void apply(eng::GLView* view) {
    eng::Director* director = eng::Director::getInstance();
    // A null view skips the design resolution alone; everything below still applies.
    if (view) view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(kFrameInterval);
    UtilsGeneric::selectedResource.skeletonScale = kSkeletonScale;
    director->setContentScaleFactor(kContentScaleFactor);
    // The complete list is built and set in one call instead of being appended path by path, so
    // applying the profile twice still leaves 1 + 5 = 6 entries.
    std::vector<std::string> paths{""};
    paths.insert(paths.end(), kSearchPaths.begin(), kSearchPaths.end());
    eng::FileUtils::getInstance()->setSearchPaths(paths);
}

}  // namespace GameProfile
