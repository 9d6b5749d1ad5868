// The day selector "sc-00-selector", the game's home screen: the seven animals of the week, each over its
// hit area, start that weekday's programme; a sound switch; the About button behind the parental gate;
// the back key ends the app. Main thread only.
#pragma once

#include <array>
#include <map>
#include <string>

#include "Classes/BaseLevel.h"
#include "Classes/UI/CaptchaDelegate.h"

namespace eng {
class Ref;
namespace ui {
class Button;
}
}  // namespace eng

class SelectorLevel : public BaseLevel, public CaptchaDelegate {
public:
    // The registered factory: the level with scene file name + ".csb", set up; null when set-up fails.
    static eng::Node* createLevel(const char* name);

    explicit SelectorLevel(const LevelDesc& desc);
    ~SelectorLevel() override;

    // Loads the scene, adds the tiger, the cat and the picture of the week with its seven day areas, wires
    // the buttons, preloads the voice-over samples and plays "startgame". False when the base set-up fails.
    bool init() override;
    // The actors' start choreography, then the picture plays the selector animation once.
    void onEnterTransitionDidFinish() override;

    // Touch handler of the seven day areas: the first served tap clicks and changes to that day's level;
    // later taps are ignored. Always answers false.
    bool onDayTap(ActorDesc* actor, const char* hitArea);
    // Click handler of both sound buttons: switches all sound, clicks, shows the matching button.
    void onSoundTapped(eng::Ref* sender);
    // Shows "sc-001-sound-off" while sound is on and "sc-001-sound-on" while it is off.
    void updateSoundButtons();
    // Click handler of "sc-001-about": opens the parental gate at the centre of the screen.
    void onPackagedTapped(eng::Ref* sender);

    // The gate was answered right: click and change to "sc-about", unless a day was tapped first.
    void onRightAnswer() override;
    // The gate was answered wrong: nothing; the gate has closed itself.
    void onWrongAnswer() override;
    // The back key ends the application.
    void onBack() override;

    // Asks the sound manager to preload every voice-over sample of kSelectorPreloadSamples from the folder
    // of the current language.
    void precacheAllSoundSamples();

    ActorDesc* m_screenActor = nullptr;              // held by the actor layer, not owned here
    std::map<std::string, std::string> m_dayLevels;  // hit-area name -> level name
    eng::ui::Button* m_soundOnButton = nullptr;      // "sc-001-sound-on", shown while sound is off
    eng::ui::Button* m_soundOffButton = nullptr;     // "sc-001-sound-off", shown while sound is on

private:
    // Adds `actor` to the layer and drops the creation reference; answers the actor while the layer holds
    // it, else null.
    ActorDesc* addHeldActor(ActorDesc* actor);
    // Creates the actor's skeleton and answers whether it has `animation`; a loaded skeleton without it
    // is logged once.
    static bool loadSkeletonWithAnimation(ActorDesc* actor, const std::string& animation);
    // The direct child `name` of the scene root as a button, or null with one log line.
    eng::ui::Button* findButton(const char* name) const;
};

// The voice-over samples the selector preloads, in ascending byte order: every voice line of the seven
// programmes by day prefix, and four names without a prefix.
// clang-format off
inline constexpr std::array<const char*, 234> kSelectorPreloadSamples = {
    "ch-1", "ch-10", "ch-12-1", "ch-12-2", "ch-12-3", "ch-12-4", "ch-13", "ch-14-1", "ch-14-2", "ch-14-3",
    "ch-14-4", "ch-14-5", "ch-14-6", "ch-2", "ch-3", "ch-4", "ch-5", "ch-6", "ch-7", "ch-8", "ch-9", "ch-o-1",
    "ch-o-10", "ch-o-11", "ch-o-2", "ch-o-3", "ch-o-4", "ch-o-5", "ch-o-6", "ch-o-7", "ch-o-8", "ch-o-9",
    "finish",
    "other",
    "p-1", "p-10", "p-11", "p-12", "p-13-1", "p-13-2", "p-13-3", "p-13-4", "p-14-1", "p-14-2", "p-14-3",
    "p-14-4", "p-2", "p-3", "p-4", "p-5", "p-6", "p-7", "p-8", "p-9", "p-o-1", "p-o-10", "p-o-11", "p-o-12",
    "p-o-13", "p-o-2", "p-o-3", "p-o-4", "p-o-5", "p-o-6", "p-o-7", "p-o-8", "p-o-9",
    "pt-1", "pt-10", "pt-11-1", "pt-11-2", "pt-11-3", "pt-11-4", "pt-12-1", "pt-12-2", "pt-12-3", "pt-12-4",
    "pt-12-5", "pt-12-6", "pt-13", "pt-2", "pt-3", "pt-4", "pt-5", "pt-6", "pt-7", "pt-8", "pt-9", "pt-o-1",
    "pt-o-10", "pt-o-11", "pt-o-12", "pt-o-13", "pt-o-14", "pt-o-15", "pt-o-2", "pt-o-3", "pt-o-4", "pt-o-5",
    "pt-o-6", "pt-o-7", "pt-o-8", "pt-o-9",
    "sounds.list",
    "sr-1", "sr-10", "sr-11", "sr-12", "sr-13-1", "sr-13-2", "sr-13-3", "sr-13-4", "sr-14-1", "sr-14-2",
    "sr-14-3", "sr-14-4", "sr-14-5", "sr-14-6", "sr-2", "sr-3", "sr-4", "sr-5", "sr-6", "sr-7", "sr-8", "sr-9",
    "sr-o-1", "sr-o-10", "sr-o-11", "sr-o-12", "sr-o-13", "sr-o-14", "sr-o-2", "sr-o-3", "sr-o-4", "sr-o-5",
    "sr-o-6", "sr-o-7", "sr-o-8", "sr-o-9",
    "startgame",
    "su-1", "su-10", "su-11", "su-12-1", "su-12-2", "su-12-3", "su-12-4", "su-13-1", "su-13-2", "su-13-3",
    "su-13-4", "su-13-5", "su-13-6", "su-2", "su-3", "su-4", "su-5", "su-6", "su-7", "su-8", "su-9", "su-o-1",
    "su-o-2", "su-o-3", "su-o-4", "su-o-5", "su-o-6", "su-o-7", "su-o-8", "su-o-9",
    "vo-1", "vo-10", "vo-11-1", "vo-11-2", "vo-11-3", "vo-11-4", "vo-11-5", "vo-11-6", "vo-12-1", "vo-12-2",
    "vo-12-3", "vo-12-4", "vo-2", "vo-3", "vo-4", "vo-5", "vo-6", "vo-7", "vo-8", "vo-9", "vo-o-1", "vo-o-2",
    "vo-o-3", "vo-o-4", "vo-o-5", "vo-o-6", "vo-o-7", "vo-o-8", "vo-o-9",
    "vt-1", "vt-10", "vt-11", "vt-12-1", "vt-12-2", "vt-12-3", "vt-12-4", "vt-12-5", "vt-12-6", "vt-13",
    "vt-14-1", "vt-14-2", "vt-14-3", "vt-14-4", "vt-2", "vt-3", "vt-4", "vt-5", "vt-6", "vt-7", "vt-8", "vt-9",
    "vt-o-1", "vt-o-10", "vt-o-11", "vt-o-12", "vt-o-2", "vt-o-3", "vt-o-4", "vt-o-5", "vt-o-6", "vt-o-7",
    "vt-o-8", "vt-o-9",
};
// clang-format on
