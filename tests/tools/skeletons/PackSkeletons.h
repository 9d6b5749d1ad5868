// Loading the pack's skeletons straight from their files (no GL), as the game would at its load scale.
#pragma once

#include "Classes/GameProfile.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"

#include <filesystem>
#include <memory>
#include <string>

namespace packtest {

// The generated pack's root (TOVO_PACK_DIR or the build's own setting).
std::filesystem::path packDir();

struct LoadedSkeleton {
    std::shared_ptr<eng::skel::Atlas> atlas;
    std::shared_ptr<eng::skel::SkeletonData> data;  // null on failure, with `error`
    std::string error;
};

// res/spine/NAME.json and .atlas of the pack at `scale`.
LoadedSkeleton loadPackSkeleton(const std::string& name, float scale = GameProfile::kSkeletonScale);

}  // namespace packtest
