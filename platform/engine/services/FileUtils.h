// Resource files through ordered search paths, and the user's writable data directory.
// Main thread, except readFile/fullPathForFilename, which any thread may call once set-up is done.
#pragma once

#include "engine/base/Result.h"

#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Search paths are tried in order; a relative path is taken relative to the resource root.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    // Directory that relative search paths start from (default: the working directory); kept as an
    // absolute path, so that the full paths answered below can be passed back in.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return m_resourceRoot; }

    // The first existing file for `filename` (absolute names are taken as they are), or "" (quietly: callers
    // that need the file log its absence).
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Whole file as bytes; empty when not found or unreadable (one log line names the file).
    std::string getDataFromFile(const std::string& filename) const;
    // The whole file at `path` (a full path), or why it cannot be read; logs nothing. Any thread.
    static Result<std::string> readWholeFile(const std::string& path);
    std::string getStringFromFile(const std::string& filename) const { return getDataFromFile(filename); }

    // The user's data directory, with a trailing '/': TOVO_DATA_DIR, else $XDG_DATA_HOME/tovosport,
    // else ~/.local/share/tovosport; created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

private:
    FileUtils();
    std::vector<std::string> m_searchPaths;
    std::string m_resourceRoot;
    mutable std::string m_writablePath;
};

}  // namespace eng
