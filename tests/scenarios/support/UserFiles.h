// The user's files that a run leaves in its data directory, read back and checked as the game's own
// loaders would take them: the settings store and the pending reminders.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace tovo::scenario {

// The settings file's values by key, each as the JSON text of its value (true, 4, "English"); nullopt
// with the reason in `why` when the file is not a settings file the store would load whole.
std::optional<std::map<std::string, std::string>> readSettings(const std::string& path, std::string& why);

// Empty when the pending-reminders file is well formed (a missing file counts as well formed), else why not.
std::string checkReminders(const std::string& path);

}  // namespace tovo::scenario
