// The user's data directory: created, probed with a real write, and replaced by a temporary one when
// it cannot be written.
#include "host/DataDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/services/FileUtils.h"

namespace eng::host {
namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Creates `dir` and writes (and removes) a probe file in it; the reason on failure, "" on success.
std::string probeWritable(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();
    std::string probe = (std::filesystem::path(dir) / ".write-probe-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

}  // namespace

std::string DataDir::defaultPath() {
    if (const std::string dir = envValue("TOVO_DATA_DIR"); !dir.empty()) return dir;
    if (const std::string xdg = envValue("XDG_DATA_HOME"); !xdg.empty())
        return (std::filesystem::path(xdg) / "tovosport").string();
    if (const std::string home = envValue("HOME"); !home.empty())
        return (std::filesystem::path(home) / ".local/share/tovosport").string();
    return "tovosport-data";
}

DataDir::DataDir(const std::string& requested) : m_path(requested.empty() ? defaultPath() : requested) {
    if (const std::string problem = probeWritable(m_path); !problem.empty()) {
        std::string temporary = (std::filesystem::temp_directory_path() / "tovosport-XXXXXX").string();
        if (mkdtemp(temporary.data()) != nullptr) m_temporary = temporary;
        std::fprintf(
            stderr,
            "tovosport: the data directory %s cannot be written (%s): the game runs with its defaults and "
            "nothing will be kept\n",
            m_path.c_str(), problem.c_str());
        if (!m_temporary.empty()) m_path = m_temporary;
    }
    FileUtils::getInstance()->setWritablePath(m_path);
}

DataDir::~DataDir() {
    if (m_temporary.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_temporary, ec);
}

}  // namespace eng::host
