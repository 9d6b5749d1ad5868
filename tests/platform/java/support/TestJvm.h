// The one Java VM of a test binary: a GoogleTest environment that starts it before the first test
// with the app's classes (plus the binary's own test classes) and a throw-away data directory.
// Register it once per binary:
//   const auto* const kJvm = ::testing::AddGlobalTestEnvironment(new tovo::test::TestJvm({EXTRA_JAR}));
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "java/JavaRuntime.h"

namespace tovo::test {

class TestJvm : public ::testing::Environment {
public:
    explicit TestJvm(std::vector<std::string> extraClassPath = {})
        : m_extraClassPath(std::move(extraClassPath)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovo-jvm-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dataDir = pattern;
        eng::java::VMDesc desc;
        desc.extraClassPath = m_extraClassPath;
        desc.dataDir = m_dataDir;
        desc.options = {"-Xcheck:jni"};  // JNI misuse becomes a loud failure
        ASSERT_NE(eng::java::startVM(desc), nullptr) << "the Java VM did not start";
    }

    void TearDown() override {
        // The VM itself stays up: it cannot be started again in this process.
        std::error_code ec;
        if (!m_dataDir.empty()) std::filesystem::remove_all(m_dataDir, ec);
    }

    const std::string& dataDir() const { return m_dataDir; }

private:
    std::vector<std::string> m_extraClassPath;
    std::string m_dataDir;
};

}  // namespace tovo::test
