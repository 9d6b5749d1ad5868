// The list of every sound the game plays, from the fixed names and the programme table.
#include "Classes/SoundNames.h"

#include "Classes/SportLevelDesc.h"

#include <cstdio>
#include <set>

namespace GameSounds {

std::string flowerName(int n) {
    char name[64];
    // The cast matches the %lu in kFlowerFormat, since a variadic call does not convert an int
    // itself.
    std::snprintf(name, sizeof name, kFlowerFormat, static_cast<unsigned long>(n));
    return name;
}

bool isPreloadOnly(std::string_view name) {
    return name == "other" || name == "sounds.list";
}

Names list() {
    // Sets sort the names by byte order and drop repeats, so a line both preloaded and spoken in a
    // step is listed once. Repeats are dropped only within a set: "startgame" ends up in
    // voiceLines and in effects.
    std::set<std::string> voiceLines, effects(kEffects.begin(), kEffects.end()), themes;
    for (const char* name : kSelectorPreloadSamples)
        if (!isPreloadOnly(name)) voiceLines.insert(name);
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [level, programme] : programmes) {
        for (const ActionDesc& step : programme->actions)
            if (!step.voice.empty()) voiceLines.insert(step.voice);
        // Numbers start at 1 without padding: prefix "ch-o-" with count 11 would give "ch-o-1" to
        // "ch-o-11"; count 0 adds nothing.
        for (int k = 1; k <= programme->randomLineCount; ++k)
            voiceLines.insert(programme->randomLinePrefix + std::to_string(k));
        if (!programme->themeMusic.empty()) themes.insert(programme->themeMusic);
    }
    // The sets own copies of the strings, so the result no longer needs the table.
    deleteSportLevelDescs(programmes);
    for (int n = 1; n <= kFlowerCount; ++n) effects.insert(flowerName(n));
    // Must follow the field order of Names; all three are string vectors, so a swap would still
    // compile.
    return {{voiceLines.begin(), voiceLines.end()},
            {effects.begin(), effects.end()},
            {themes.begin(), themes.end()}};
}

}  // namespace GameSounds
