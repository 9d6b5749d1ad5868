// Search-path file lookup and the writable data directory.
#include "engine/services/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {

// stat follows symbolic links, so a link to a regular file counts; a directory, or a path stat
// cannot reach, does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty `dir` adds nothing, so the name stays relative to the working directory; "res" and
// "res/" both give "res/a.png" for "a.png".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// An empty path stays empty, as a lone slash would turn it into the filesystem root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The root as an absolute path, so that a full path this class answers can be handed back to it (a
// relative root would be put in front of it a second time).
std::string absoluteRoot(const std::string& root) {
    // Empty means no root was set, and joinPath then leaves search paths relative to the working
    // directory.
    if (root.empty()) return root;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    // Normalising is purely textual, so "/game/../data" becomes "/data" without consulting the
    // disk. If the absolute path cannot be worked out, the root is kept as given.
    return ec ? root : absolute.lexically_normal().string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    return Engine::part<FileUtils>(EnginePart::Files, [] { return new FileUtils(); });
}

// The resource root itself comes first, so names such as "res/sounds/x.ogg" resolve from it.
FileUtils::FileUtils() : m_searchPaths{""} {
    if (const char* root = std::getenv("TOVO_RESOURCE_ROOT")) m_resourceRoot = absoluteRoot(root);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        m_searchPaths.insert(m_searchPaths.begin(), path);
    else
        m_searchPaths.push_back(path);
}

// This also replaces the initial "" entry, so the resource root itself is searched afterwards only
// if `paths` leads to it.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
}

void FileUtils::setResourceRoot(const std::string& root) {
    m_resourceRoot = absoluteRoot(root);
}

// With root "/game" and search paths "" and "res", "a.png" is tried as "/game/a.png", then
// "/game/res/a.png"; the first regular file wins, so path order decides between duplicates.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (filename.front() == '/') return isRegularFile(filename) ? filename : std::string{};
    for (const std::string& searchPath : m_searchPaths) {
        const std::string dir = (!searchPath.empty() && searchPath.front() == '/')
                                    ? searchPath
                                    : joinPath(m_resourceRoot, searchPath);
        const std::string candidate = joinPath(dir, filename);
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

// An existing file of zero bytes also gives an empty string, but without a log line.
std::string FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        engineLog("FileUtils: '%s' not found on the search paths", filename.c_str());
        return {};
    }
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        engineLog("FileUtils: %s", bytes.error().c_str());
        return {};
    }
    return std::move(*bytes);
}

Result<std::string> FileUtils::readWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return Error{"cannot open '" + path + "': " + std::strerror(errno)};
    std::string bytes;
    char buffer[64 * 1024];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so the stream is asked which it
    // was, before fclose makes it invalid.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Error{"read error in '" + path + "'"};
    return bytes;
}

std::string FileUtils::getWritablePath() const {
    // The choice is made once and cached, so later changes to the environment have no effect. A
    // variable that is set but empty counts as unset.
    if (m_writablePath.empty()) {
        if (const char* dir = std::getenv("TOVO_DATA_DIR"); dir && *dir) {
            m_writablePath = dir;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            m_writablePath = joinPath(xdg, "tovosport");
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            m_writablePath = joinPath(home, ".local/share/tovosport");
        } else {
            m_writablePath = "tovosport-data";
        }
        m_writablePath = withTrailingSlash(m_writablePath);
        std::error_code ec;
        std::filesystem::create_directories(m_writablePath, ec);
        // A failure is only logged: the path is still cached and returned, and later calls do not
        // try to create the directory again.
        if (ec)
            engineLog("FileUtils: cannot create data directory '%s': %s", m_writablePath.c_str(),
                      ec.message().c_str());
    }
    return m_writablePath;
}

// A non-empty path overrides the environment variables, since getWritablePath consults them only
// while m_writablePath is empty.
void FileUtils::setWritablePath(const std::string& path) {
    m_writablePath = withTrailingSlash(path);
    std::error_code ec;
    std::filesystem::create_directories(m_writablePath, ec);
    if (ec)
        engineLog("FileUtils: cannot create data directory '%s': %s", m_writablePath.c_str(),
                  ec.message().c_str());
}

}  // namespace eng
