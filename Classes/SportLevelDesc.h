// The seven weekday exercise programmes as data: steps (animation, length, voice line) per character.
#pragma once

#include <map>
#include <string>
#include <vector>

// One step of a programme: the animation looped for the whole step and the voice line that opens it.
struct ActionDesc {
    // Null texts are taken as empty.
    ActionDesc(const char* animation, float duration, const char* voice, const char* extraSound);

    std::string animation;
    std::string voice;       // bare sound name, "" for none; the exercise scene adds the language folder
    std::string extraSound;  // "" in every programme; not played
    float duration = 0.f;    // seconds
};

// One weekday programme.
struct SportLevelDesc {
    SportLevelDesc() = default;

    std::string skeleton;       // skeleton name of the character
    std::string idleAnimation;  // looped before the programme starts
    std::vector<ActionDesc> actions;
    std::string themeMusic;        // music looped while the level is on screen
    std::string randomLinePrefix;  // random voice lines are the prefix + 1 .. randomLineCount
    int randomLineCount = 0;
};

// Level name ("sc-01-cat" .. "sc-07-tiger") to its programme, owned through the plain pointers.
using SportLevelDescMap = std::map<std::string, SportLevelDesc*>;

// Adds the seven programmes to `programmes`, each a new heap object that the map's owner deletes
// (deleteSportLevelDescs). A level name already present keeps its programme. Any thread.
void fillSportLevelDescs(SportLevelDescMap& programmes);

// Deletes every programme of `programmes` and empties the map.
void deleteSportLevelDescs(SportLevelDescMap& programmes);
