// The skeleton JSON loader (format in docs/skeleton-format.md). Pure data work: no files, no textures,
// no logging, so it can be fuzzed and benchmarked alone. Any thread may call it (one parser per thread).
#pragma once

#include "engine/base/Result.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <string_view>

namespace eng::skel {

// Builds skeleton data from JSON text. Lengths and offsets are multiplied by `scale` (finite, > 0).
// Region attachments take their pictures from `atlas`, which the data keeps alive; it may be null when
// the skeleton has no region attachments. Malformed input is refused with an error that says what was
// wrong and where ("bones[3].parent: ..."); the loader never reads outside `json`.
Result<std::shared_ptr<SkeletonData>> parseSkeletonJson(std::string_view json, std::shared_ptr<const Atlas> atlas, float scale);

}  // namespace eng::skel
