// The menu levels on the real scene flow: the selector and the About scene registered with the level
// registry (the weekday levels as empty stand-ins), the fixtures' scene files and skeletons, the language
// chosen per test, URLs recorded instead of opened.
#pragma once

#include <string>
#include <vector>

#include "tests/Classes/support/MenusFixture.h"
#include "engine/core/Event.h"

class SelectorLevel;
class ScAbout;

namespace tovo::test {

class LevelsTest : public MenusTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts `code` ("ru", "en") in force.
    static void useLanguage(const std::string& code);
    // Changes to the named level through the registry and waits until its cross-fade has finished.
    static eng::Node* enterLevel(const std::string& name);
    SelectorLevel* enterSelector();
    ScAbout* enterAbout();
    // The level the registry handed to the engine last.
    static eng::Node* currentLevel();

    // A released (after a pressed) key, as the device sends it.
    static void pressAndRelease(eng::EventKeyboard::KeyCode code);
    // The names of the level changes the registry started since the trace was last cleared.
    std::vector<std::string> levelChanges() const;
    // The URLs asked to be opened since the trace was last cleared.
    std::vector<std::string> urlsOpened() const;
    // A node of the running level anywhere below it, by name.
    static eng::Node* find(const std::string& name);

private:
    float m_savedSkeletonScale = 1.f;
};

}  // namespace tovo::test
