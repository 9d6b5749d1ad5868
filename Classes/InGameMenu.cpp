// The in-game menu: its scene file, the buttons' handlers and the countdown.
#include "Classes/InGameMenu.h"

#include <cstdio>
#include <string>

#include "Classes/SoundNames.h"
#include "Classes/SportLevel.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/NodeReaderRegistry.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/Text.h"
#include "helpers/LevelManager/LevelManager.h"
#include "helpers/sound/SoundFX_HSS.h"

namespace {

constexpr const char* kMenuFile = "ScIngameMenuNode.csb";
constexpr const char* kReaderName = "ScIngameMenuNodeReader";

// The node named `name` anywhere below `parent`, as a T; null with one log line when the file lacks it.
template <class T>
T* findMenuNode(eng::Node* parent, const char* name) {
    // A missing parent is passed over without a log line, since its own lookup has already
    // reported it: a file without the panel logs one line, not one for each button.
    if (!parent) return nullptr;
    // A node with the right name but another type also comes out null and is logged as missing.
    T* node = dynamic_cast<T*>(parent->findDescendantByName(name));
    if (!node) eng::engineLog("InGameMenu: '%s' has no usable node '%s'", kMenuFile, name);
    return node;
}

// Flurry takes the bare event name; Google Analytics takes it as the category.
void logMenuEvent(const char* name) {
    eng::AnalyticsClient::flurry().logEvent(name);
    eng::AnalyticsClient::googleAnalytics().logEvent(name, "", "", 0);
}

// Accepts null, so callers need not check for nodes the menu file lacks.
void setShown(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

// ---- InGameMenu -----------------------------------------------------------------------------------

InGameMenu* InGameMenu::create() {
    return eng::initAutoreleased(new InGameMenu(), &InGameMenu::init);
}

InGameMenu::~InGameMenu() = default;

bool InGameMenu::init() {
    m_onHome = nullptr;
    if (!eng::Node::init()) return false;

    // The reader must be known before the load on the next line, because the file contains a
    // custom node that is built through it.
    eng::NodeReaderRegistry::registerReader(kReaderName, [] { return InGameMenuReader::getInstance(); });
    eng::Node* root = eng::SceneReader::createNodeWithFile(kMenuFile);
    if (!root) {
        // The loader has named the fault; without its file the menu shows nothing and the back key
        // still leaves the scene.
        eng::engineLog("InGameMenu: no menu without '%s'", kMenuFile);
        // Every button and label pointer is still null here, which is why the other methods test
        // them before use.
        return true;
    }
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    root->setContentSize(visible);

    eng::Node* panel = findMenuNode<eng::Node>(root, "sc-igm-panel");
    if (panel) {
        // The size comes first: the layout pass then places the panel's children for the visible
        // area and not for the size stored in the file.
        panel->setContentSize(visible);
        eng::ui::runLayoutPass(panel);
    }
    addChild(root);

    m_nextButton = findMenuNode<eng::ui::Button>(panel, "sc-igm-fwd-btn");
    if (m_nextButton) {
        m_nextButton->addClickEventListener([this](eng::Ref* sender) { onNextLevel(sender); });
        // Hidden from the start, like the previous button below; no method of this class shows
        // either again.
        m_nextButton->setVisible(false);
    }
    m_prevButton = findMenuNode<eng::ui::Button>(panel, "sc-igm-prev-btn");
    if (m_prevButton) {
        m_prevButton->addClickEventListener([this](eng::Ref* sender) { onPrevLevel(sender); });
        m_prevButton->setVisible(false);
    }

    // The lookups follow the file's nesting: Home, Play, Pause and the countdown's background are
    // searched below the HUD, and the label below that background. A missing level therefore
    // leaves everything under it null.
    eng::Node* hud = findMenuNode<eng::Node>(panel, "sc-igm-hud-panel");
    m_homeButton = findMenuNode<eng::ui::Button>(hud, "sc-igm-home-btn");
    if (m_homeButton) {
        m_homeButton->addClickEventListener([this](eng::Ref* sender) { onHome(sender); });
        m_homeButton->setEnabled(true);
    }
    m_countBack = findMenuNode<eng::Node>(hud, "sc-igm-tr-back");
    m_countLabel = findMenuNode<eng::ui::Text>(m_countBack, "sc-igm-tr-lbl");
    // Play and Pause keep the visibility stored in the file; set-up does not choose between them.
    m_playButton = findMenuNode<eng::ui::Button>(hud, "sc-igm-play-btn");
    if (m_playButton) m_playButton->addClickEventListener([this](eng::Ref* sender) { onPlay(sender); });
    m_pauseButton = findMenuNode<eng::ui::Button>(hud, "sc-igm-pause-btn");
    if (m_pauseButton) m_pauseButton->addClickEventListener([this](eng::Ref* sender) { onPause(sender); });
    return true;
}

void InGameMenu::setCountDown(int seconds) {
    if (!m_countLabel) return;
    // Room for any 32-bit value: the longest, -2147483648, needs 11 characters and the terminator.
    char text[16];
    // With no width given, the zero flag pads nothing: 7 shows as "7", and 65 as "65", not as
    // minutes and seconds.
    std::snprintf(text, sizeof text, "%0d", seconds);
    m_countLabel->setString(text);
}

void InGameMenu::setCountVisible(bool visible) {
    setShown(m_countBack, visible);
    setShown(m_countLabel, visible);
}

// Nothing in this class enables the buttons again, so this suits a menu whose scene is about to
// go.
void InGameMenu::disableAllButtons() {
    for (eng::ui::Button* button : {m_homeButton, m_nextButton, m_prevButton})
        if (button) button->setEnabled(false);
}

// ---- Handlers ---------------------------------------------------------------------------------------

void InGameMenu::onHome(eng::Ref* /*sender*/) {
    getSoundManager()->playFX(GameSounds::kClick, false, false);
    // Done before the change is asked for, so that a second tap on Home cannot start another one.
    disableAllButtons();
    // A set handler replaces the default change entirely, so it must see to leaving the scene
    // itself.
    if (m_onHome)
        m_onHome();
    else
        LevelMgr::getInstance()->changeLevel("sc-00-selector");
}

void InGameMenu::onPlay(eng::Ref* /*sender*/) {
    // Without an exercise scene nothing may change, not even the buttons.
    if (!ENG_CHECK(g_level != nullptr)) return;
    // The buttons swap before the scene is called, so anything startSportActions() does to the
    // menu has the last word. onPause keeps the same order.
    setShown(m_playButton, false);
    setShown(m_pauseButton, true);
    logMenuEvent("MENU_PLAY_TAP");
    g_level->startSportActions();
}

void InGameMenu::onPause(eng::Ref* /*sender*/) {
    // As in onPlay, the check comes before the swap, so the buttons never show a pause that no
    // scene carried out.
    if (!ENG_CHECK(g_level != nullptr)) return;
    setShown(m_playButton, true);
    setShown(m_pauseButton, false);
    logMenuEvent("MENU_PAUSE_TAP");
    g_level->pauseSportActions();
}

void InGameMenu::onPrevLevel(eng::Ref* /*sender*/) {
    getSoundManager()->playFX(GameSounds::kClick, false, false);
}

void InGameMenu::onNextLevel(eng::Ref* /*sender*/) {
    getSoundManager()->playFX(GameSounds::kClick, false, false);
}
