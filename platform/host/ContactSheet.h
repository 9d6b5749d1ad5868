// The contact sheet: one PNG with a run's screenshots in a grid, each captioned with its time and level.
// Main thread (fonts).
#pragma once

#include <string>
#include <vector>

#include "host/RunReport.h"

namespace eng::host {

// Writes the sheet of `stops` to `path`. Screenshots that cannot be read are left out (one log line
// each). False with one log line when there is nothing to show or the file cannot be written.
bool writeContactSheet(const std::vector<RunReport::Stop>& stops, const std::string& path);

}  // namespace eng::host
