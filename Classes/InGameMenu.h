// The exercise scene's overlay: Home, Play and Pause (which take each other's place) and the countdown of
// the current step, loaded from "ScIngameMenuNode.csb". Main thread only.
#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/scene/PlainNodeReader.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class InGameMenu : public eng::Node {
public:
    // A menu after its set-up (autoreleased), or null when the node set-up fails.
    static InGameMenu* create();
    // Loads the menu's scene file and wires its buttons. A file that does not load, or lacks some of its
    // nodes, logs one line per missing piece; the menu then works as far as its nodes allow.
    bool init() override;
    ~InGameMenu() override;

    // Shows `seconds` in the countdown ("%0d").
    void setCountDown(int seconds);
    // Shows or hides the countdown and its background together.
    void setCountVisible(bool visible);
    // Disables Home, next and previous (in that order); Play and Pause stay enabled.
    void disableAllButtons();

    // Button handlers.
    void onHome(eng::Ref* sender);
    void onPlay(eng::Ref* sender);
    void onPause(eng::Ref* sender);
    void onPrevLevel(eng::Ref* sender);
    void onNextLevel(eng::Ref* sender);

    eng::ui::Button* m_homeButton = nullptr;
    eng::ui::Button* m_prevButton = nullptr;
    eng::ui::Button* m_nextButton = nullptr;
    eng::ui::Button* m_playButton = nullptr;
    eng::ui::Button* m_pauseButton = nullptr;
    eng::ui::Text* m_countLabel = nullptr;
    eng::Node* m_countBack = nullptr;
    // What Home does after its click and disabling the buttons; empty: change to the day selector.
    std::function<void()> m_onHome;

protected:
    InGameMenu() = default;
};

// Builds the custom node "ScIngameMenuNodeReader" of the menu's scene file as a plain node with the stored
// node properties. A process-wide singleton: getInstance() creates it on first use, purge() deletes it
// (nothing in the game calls it).
class InGameMenuReader : public eng::PlainNodeReader<InGameMenuReader> {};
