// The rows of the text table, kept apart from the lookup logic.
#pragma once

#include <map>
#include <string>

#include "Classes/LocaManager.h"

// Inserts every row of the game's text table into `table` (rows already present are kept).
void locaFillTable(std::map<std::string, LocaEntry>& table);
