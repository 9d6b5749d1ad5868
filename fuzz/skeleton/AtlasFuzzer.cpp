// Feeds arbitrary bytes to the atlas parser and checks what it accepts stays inside its pages.
#include "engine/skeleton/Atlas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const eng::Result<std::shared_ptr<eng::skel::Atlas>> result = eng::skel::parseAtlas(text);
    if (!result) {
        if (result.error().empty()) std::abort();
        return 0;
    }
    const eng::skel::Atlas& atlas = **result;
    for (const auto& region : atlas.regions) {
        // The page index is signed, so a negative one is caught before the cast would turn it into
        // a huge unsigned number.
        if (region->page < 0 || static_cast<size_t>(region->page) >= atlas.pages.size()) std::abort();
        if (region->u < 0.f || region->v < 0.f || region->u2 > 1.f || region->v2 > 1.f) std::abort();
        // Compares addresses, not contents: two accepted regions with the same name would abort
        // here, since the lookup can answer only one of them.
        if (atlas.findRegion(region->name) != region.get()) std::abort();
    }
    return 0;
}
