// The in-game menu inside the exercise scene over the fixture's resources: its Home without a callback of
// the level's, its hidden next and previous buttons and its countdown's text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Classes/InGameMenu.h"
#include "Classes/SportLevel.h"
#include "engine/ui/Button.h"
#include "tests/Classes/support/SportFixture.h"

namespace sport::test {
namespace {

using InGameMenuTest = SportTest;

TEST_F(InGameMenuTest, AMenuWithoutAHomeCallbackChangesToTheSelectorItself) {
    ASSERT_NE(openLevel("sc-01-cat"), nullptr);
    runSeconds(1.0);
    InGameMenu* bare = InGameMenu::create();
    ASSERT_NE(bare, nullptr);
    bare->setLocalZOrder(2000000000);  // above the level's own menu
    g_level->addChild(bare);
    tapNode(bare->m_homeButton);
    ASSERT_EQ(departures().size(), 1u);
    EXPECT_FALSE(bare->m_homeButton->isEnabled());
    EXPECT_TRUE(g_level->m_menu->m_homeButton->isEnabled());  // the level's own Home was not the one tapped
}

TEST_F(InGameMenuTest, NextAndPreviousStayHiddenAndTheCountdownPrintsPlainNumbers) {
    ASSERT_NE(openLevel("sc-01-cat"), nullptr);
    EXPECT_FALSE(menu()->m_prevButton->isVisible());
    EXPECT_FALSE(menu()->m_nextButton->isVisible());
    for (const auto& [seconds, text] :
         std::vector<std::pair<int, std::string>>{{7, "7"}, {12, "12"}, {1, "1"}}) {
        menu()->setCountDown(seconds);
        EXPECT_EQ(countText(), text);
    }
}

}  // namespace
}  // namespace sport::test
