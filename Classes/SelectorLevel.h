// The day selector "sc-00-selector", the game's home screen: the seven animals of the week, each over its
// hit area, start that weekday's programme; a sound switch; the About button behind the parental gate;
// the back key ends the app. Main thread only.
#pragma once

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

    // Asks the sound manager to preload every voice-over sample of GameSounds::kSelectorPreloadSamples from
    // the folder of the current language.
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
