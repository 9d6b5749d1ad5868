// The exercise scene: the day's character in its scene, the day's programme played step by step after
// Play (a looping animation per step, voice lines at the step start and on animation cues), the
// countdown, pause, and leaving through the house-ad rule. Main thread only.
#pragma once

#include <string>

#include "Classes/BaseLevel.h"
#include "Classes/SportLevelDesc.h"

namespace eng {
class Action;
namespace skel {
struct SkeletonEvent;
}
}  // namespace eng

class ActorDesc;
class CaptionLayer;
class InGameMenu;
struct AdsHandOver;

class SportLevel : public BaseLevel {
public:
    // The factory registered for the seven weekday names: the level after its set-up (autoreleased), or
    // null when the set-up fails (a name without a programme).
    static eng::Node* createLevel(const char* name);

    // Keeps the bare level name, publishes the level in g_level and builds the seven programmes.
    explicit SportLevel(LevelDesc const& desc);
    // Deletes the programmes; clears g_level when it names this level.
    ~SportLevel() override;

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;
    void onBack() override;
    // Logs "SC_SCENE_ENTER" followed by the level name to both analytics clients.
    virtual void onLevelInit(const char* levelName);

    // Play: starts the programme the first time, resumes it after a pause.
    void startSportActions();
    // Pause: freezes the character, the step timer and the countdown (sounds go on).
    void pauseSportActions();
    // Starts the next step, or leaves when the last one has run out.
    void onNextAction();
    // Seconds left in the current step as the countdown shows them (never shows 0 when truncated).
    float getSecondsLeft();
    // Plays the voice line `name` in the language's folder unless the step is about to end.
    void playFXbyCondition(const char* name);
    // The character's skeleton events: "loop-end" counting, voice cues and random-line cues.
    void spAnimationEventListener(int trackIndex, const eng::skel::SkeletonEvent& event);
    // Shows the ad due at this moment (at the start, or on leaving towards `nextLevel`), or else changes
    // to `nextLevel` (when leaving). Nothing once the scene is leaving.
    void showFullScreenAds(bool atStart, const char* nextLevel);

    ActorDesc* m_actor = nullptr;
    int m_loopCount = 0;
    int m_cuePeriod = 4;
    eng::Action* m_stepTimer = nullptr;
    int m_stepIndex = -1;
    SportLevelDesc* m_programme = nullptr;
    SportLevelDescMap m_programmes;
    std::string m_levelName;
    int m_lastRandomLine = -1;
    bool m_paused = false;
    InGameMenu* m_menu = nullptr;
    // The voice lines' captions, a child of this level while the switch on About is on; null otherwise.
    CaptionLayer* m_captions = nullptr;

private:
    // Marks the scene as leaving and stops the programme where it stands: no step starts, no voice line
    // speaks and the countdown keeps its value. False when it was leaving already.
    bool beginLeavingProgramme();
    // What the house ad's dismissal does: for an end ad, the leave towards `target`.
    AdsHandOver adsHandOver(const std::string& target);
};

// The exercise scene constructed last (null once it is destroyed); the menu's Play and Pause act on it.
extern SportLevel* g_level;
