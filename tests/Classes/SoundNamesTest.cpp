// The one list of the sounds the game plays: the selector's preload list as the day selector gives it, and
// the list joined from it, the fixed effects, the flower notes and the programme table.
#include "Classes/SoundNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(SoundNames, ThePreloadListHoldsEveryVoiceLineOfTheWeekInByteOrder) {
    const auto& names = GameSounds::kSelectorPreloadSamples;
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), names.begin()));
    EXPECT_EQ(std::set<std::string>(sorted.begin(), sorted.end()).size(), 234u) << "no name twice";

    std::map<std::string, int> perPrefix;
    std::vector<std::string> unprefixed;
    for (const char* name : names) {
        const char* dash = std::strchr(name, '-');
        if (dash == nullptr)
            unprefixed.push_back(name);
        else
            ++perPrefix[std::string(name, dash)];
    }
    EXPECT_EQ(perPrefix,
              (std::map<std::string, int>{
                  {"ch", 32}, {"p", 33}, {"pt", 36}, {"sr", 36}, {"su", 30}, {"vo", 29}, {"vt", 34}}));
    EXPECT_EQ(unprefixed, (Strings{"finish", "other", "sounds.list", "startgame"}));
    // Spot checks of the ranges: the cue lines of an exercise and the random lines of a day.
    for (const char* name : {"ch-12-4", "ch-14-6", "p-13-4", "p-o-13", "pt-12-6", "pt-o-15", "sr-o-14",
                             "su-13-6", "vo-11-6", "vt-14-4", "vt-o-12", "su-o-9", "vo-o-1"}) {
        EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), name)) << name;
    }
    for (const char* name : {"ch-11", "su-o-10", "vo-o-10", "p-15", "pt-11"}) {
        EXPECT_FALSE(std::binary_search(sorted.begin(), sorted.end(), name)) << name;
    }
}

TEST(SoundNames, TheListHoldsEachSoundOnceAndNoNameThatIsNoSound) {
    const GameSounds::Names names = GameSounds::list();
    for (const Strings* list : {&names.voiceLines, &names.effects, &names.themes}) {
        EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
        EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size()) << "a name twice";
    }
    // Step lines, closing lines (Sunday's is Wednesday's), cue lines, random lines and the two greetings.
    EXPECT_EQ(names.voiceLines.size(), 232u);
    for (const char* line : {"p-1", "p-12", "vt-13", "sr-12", "su-11", "p-13-4", "vo-11-6", "pt-o-15",
                             "su-o-9", "finish", "startgame"})
        EXPECT_TRUE(std::binary_search(names.voiceLines.begin(), names.voiceLines.end(), line)) << line;
    for (const char* name : {"other", "sounds.list", "", "vo-11", "su-o-10"})
        EXPECT_FALSE(std::binary_search(names.voiceLines.begin(), names.voiceLines.end(), name)) << name;
    EXPECT_EQ(names.effects,
              (Strings{"fx-button", "logo", "other/click", "other/sc-other-flower-1",
                       "other/sc-other-flower-2", "other/sc-other-flower-3", "other/sc-other-flower-4",
                       "other/sc-other-flower-5", "other/sc-other-flower-6", "other/sc-other-flower-7",
                       "other/sc-other-flower-8", "startgame"}));
    EXPECT_EQ(names.themes, (Strings{"friday_theme", "monday_theme", "saturday_theme", "sunday_theme",
                                     "thuesday_theme", "thursday_theme", "wednesday_theme"}));
}

}  // namespace
