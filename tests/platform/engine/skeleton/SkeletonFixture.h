// The small test character of fixtures/spine ("hero"), loaded straight from its files.
#pragma once

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace skeltest {

inline std::string fixturePath(const std::string& name) {
    return (tovo::test::sourceDir() / "tests/platform/engine/skeleton/fixtures" / name).string();
}

inline std::string readFixture(const std::string& name) {
    // Binary mode keeps line endings as stored. A file that cannot be opened yields an empty
    // string, so the failure shows up in the parser's result.
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::shared_ptr<eng::skel::Atlas> heroAtlas() {
    auto result = eng::skel::parseAtlas(readFixture("spine/hero.atlas"));
    // EXPECT is used because ASSERT needs a void function; after a failure the caller gets null
    // and must check it.
    EXPECT_TRUE(result) << result.error();
    return std::move(result).valueOr(nullptr);
}

inline std::shared_ptr<eng::skel::SkeletonData> heroData(float scale = 1.f) {
    // The atlas is parsed anew on each call, so two results share no data.
    auto result = eng::skel::parseSkeletonJson(readFixture("spine/hero.json"), heroAtlas(), scale);
    EXPECT_TRUE(result) << result.error();
    return std::move(result).valueOr(nullptr);
}

}  // namespace skeltest
