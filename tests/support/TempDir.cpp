// Temporary directories for tests.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tovo::test {

// mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` then holds the
// real name.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = m_path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// Takes a full path, unlike write(); a file that cannot be opened reads as empty.
std::string TempDir::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path sourceDir() {
    if (const char* env = std::getenv("TOVO_SOURCE_DIR")) return env;
    // Three steps up from tests/support/TempDir.cpp: support, tests, then the root.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

}  // namespace tovo::test
