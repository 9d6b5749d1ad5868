// The user's data directory (the settings file, the pending reminders): chosen, created and checked
// before anything is written into it.
#pragma once

#include <string>

namespace eng::host {

class DataDir {
public:
    // `requested` is --data-dir; empty: TOVO_DATA_DIR, else $XDG_DATA_HOME/tovosport, else
    // ~/.local/share/tovosport. A directory that cannot be created or written gives one line on stderr and
    // a private temporary directory in its place, removed again when this object goes: the game runs with
    // its defaults and keeps nothing. Points the engine's writable path at the directory in use.
    explicit DataDir(const std::string& requested);
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    const std::string& path() const { return m_path; }
    // False when the user's directory could not be used and nothing will be kept.
    bool keepsData() const { return m_temporary.empty(); }

    // The default directory for the current environment (see the constructor).
    static std::string defaultPath();

private:
    std::string m_path;
    std::string m_temporary;
};

}  // namespace eng::host
