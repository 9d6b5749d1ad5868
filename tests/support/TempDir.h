// A fresh temporary directory per test, removed with everything in it when the fixture ends.
#pragma once

#include <filesystem>
#include <string>

namespace tovo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // Writes `bytes` to `name` below the directory (creating folders) and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    static std::string read(const std::string& path);

private:
    std::filesystem::path m_path;
};

// The source tree's root (for test data), from TOVO_SOURCE_DIR or the build's own knowledge.
std::filesystem::path sourceDir();

}  // namespace tovo::test
