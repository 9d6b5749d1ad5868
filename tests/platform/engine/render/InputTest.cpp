// SDL input translation: mouse and fingers as touches in design coordinates, back and arrow keys,
// tilt, and background/foreground from window events. No display needed: events are made by hand.
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/GLView.h"
#include "engine/render/window/SDLInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace eng;
using KeyCode = EventKeyboard::KeyCode;

// Hand-made SDL events go into m_input, which passes what it makes of them to the dispatcher
// m_events. The listeners set up here write the results into m_touches, m_keys and m_tilts, and
// the tests compare those lists with what they expect.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // A 1080x1920 phone: 640 design units across, scale 1.6875, 640x1138 design.
        m_view = HeadlessGLView::create("input", Size(1080.f, 1920.f));
        // FIXED_WIDTH keeps the 640 and derives the height from the frame's shape, so the 1136
        // passed here gives way to about 1137.8.
        m_view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
        m_input = std::make_unique<SDLInput>(m_view, &m_events);
        m_input->setWindowSize(Size(540.f, 960.f));  // the desktop window shows the frame at half size

        auto* touches = EventListenerTouchOneByOne::create();
        // record returns nothing, so the comma expression supplies the true that the callback has
        // to return to claim the touch.
        touches->onTouchBegan = [this](Touch* t, Event*) { return record("began", t), true; };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        touches->onTouchCancelled = [this](Touch* t, Event*) { record("cancelled", t); };
        m_events.addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { m_keys.push_back({k, true}); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { m_keys.push_back({k, false}); };
        m_events.addEventListenerWithFixedPriority(keys, 2);
        auto* tilt =
            EventListenerAcceleration::create([this](Acceleration* a, Event*) { m_tilts.push_back(*a); });
        m_events.addEventListenerWithFixedPriority(tilt, 3);
        m_events.setAccelerometerEnabled(true);
    }
    void TearDown() override {
        // The listeners capture this fixture, so they have to go before it is destroyed.
        m_events.removeAllEventListeners();
        Director::getInstance()->reset();
    }

    // Writes one touch as "what id x,y", for example "began 0 320,569". Coordinates are rounded to
    // whole numbers because the design height is not a whole number and exact strings could not be
    // compared otherwise.
    void record(const char* what, Touch* t) {
        m_touches.push_back(std::string(what) + " " + std::to_string(t->getID()) + " " +
                            std::to_string(static_cast<int>(std::lround(t->getLocation().x))) + "," +
                            std::to_string(static_cast<int>(std::lround(t->getLocation().y))));
    }

    // The event is zeroed first, so which stays 0 and the event counts as coming from a real mouse
    // unless a test changes that field.
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1 with y pointing down,
    // unlike the mouse events, which carry window pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // The timestamp is in milliseconds, and a repeat other than zero marks a key press generated
    // by holding the key down.
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint32 timestamp = 0, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.timestamp = timestamp;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    // Declared before m_input, which keeps a pointer to it: members are destroyed in reverse
    // order, so the dispatcher outlives its user.
    EventDispatcher m_events;
    GLView* m_view = nullptr;
    std::unique_ptr<SDLInput> m_input;
    std::vector<std::string> m_touches;
    std::vector<std::pair<KeyCode, bool>> m_keys;
    std::vector<Acceleration> m_tilts;
};

TEST_F(InputTest, MouseAndFingersBecomeTouchesInDesignCoordinates) {
    // Window (270, 480) is frame (540, 960): design (320, 1138 - 960 / 1.6875 = 569).
    m_input->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480));
    // The lower left corner of the window. SDL counts y downwards and the design space upwards, so
    // this becomes (0, 0).
    m_input->handleEvent(mouseMotion(0, 960));
    m_input->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 0, 960));
    m_input->handleEvent(mouseMotion(10, 10));  // no button held: ignored
    // False tells the caller that the event was not used. A right click makes no touch, and
    // neither does the mouse event SDL derives from a finger, which would otherwise count the same
    // contact twice.
    EXPECT_FALSE(m_input->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    SDL_Event synthetic = mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a finger
    EXPECT_FALSE(m_input->handleEvent(synthetic));

    // Half of 640 is 320; a quarter of the way down leaves three quarters of 1137.8, which is 853.
    // The finger gets id 1 although the mouse touch has ended: id 0 stays with the mouse.
    m_input->handleEvent(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    m_input->handleEvent(finger(SDL_FINGERDOWN, 42, 1.f, 1.f));
    // Frees id 1 while finger 42 still holds id 2. The SDL finger ids themselves never reach the
    // listeners.
    m_input->handleEvent(finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
    m_input->handleEvent(finger(SDL_FINGERDOWN, 9, 0.f, 0.f));       // takes the free id 1
    m_input->handleEvent(finger(SDL_FINGERMOTION, 1234, 0.f, 0.f));  // unknown finger: ignored

    EXPECT_EQ(m_touches,
              (std::vector<std::string>{"began 0 320,569", "moved 0 0,0", "ended 0 0,0", "began 1 320,853",
                                        "began 2 640,0", "ended 1 320,853", "began 1 0,1138"}));
}

TEST_F(InputTest, KeysBackAndTilt) {
    const struct {
        SDL_Keycode sym;
        KeyCode code;
    } keys[] = {
        {SDLK_ESCAPE, KeyCode::KEY_BACK},   {SDLK_AC_BACK, KeyCode::KEY_BACK},
        {SDLK_a, KeyCode::KEY_A},           {SDLK_7, KeyCode::KEY_7},
        {SDLK_F5, KeyCode::KEY_F5},         {SDLK_RETURN, KeyCode::KEY_ENTER},
        {SDLK_CAPSLOCK, KeyCode::KEY_NONE},
    };
    // Escape and the Android back key lead to the same code, and a key without a translation gives
    // KEY_NONE.
    for (const auto& k : keys) EXPECT_EQ(SDLInput::translateKey(k.sym), k.code) << k.sym;

    m_input->handleEvent(key(SDL_KEYDOWN, SDLK_AC_BACK));
    m_input->handleEvent(key(SDL_KEYDOWN, SDLK_AC_BACK, 0, 1));  // auto-repeat: ignored
    m_input->handleEvent(key(SDL_KEYUP, SDLK_AC_BACK));
    EXPECT_EQ(m_keys,
              (std::vector<std::pair<KeyCode, bool>>{{KeyCode::KEY_BACK, true}, {KeyCode::KEY_BACK, false}}));

    // Arrow keys only change the held tilt; samples come from sampleTilt, one a frame.
    m_input->handleEvent(key(SDL_KEYDOWN, SDLK_RIGHT, 1000));
    EXPECT_TRUE(m_tilts.empty());
    m_input->sampleTilt(1.0);
    m_input->handleEvent(key(SDL_KEYDOWN, SDLK_UP, 1500));
    // Right and up are both held now. The sample must still have length 1, so z gives up what x
    // and y take.
    m_input->sampleTilt(1.5);
    // Letting go of one arrow clears its axis and leaves the other: x returns to 0 while y keeps
    // its tilt.
    m_input->handleEvent(key(SDL_KEYUP, SDLK_RIGHT, 2000));
    m_input->sampleTilt(2.0);
    ASSERT_EQ(m_tilts.size(), 3u);
    EXPECT_DOUBLE_EQ(m_tilts[0].x, SDLInput::kTilt);
    EXPECT_DOUBLE_EQ(m_tilts[0].y, 0.0);
    EXPECT_DOUBLE_EQ(m_tilts[0].timestamp, 1.0);
    EXPECT_DOUBLE_EQ(m_tilts[1].y, SDLInput::kTilt);
    EXPECT_NEAR(m_tilts[1].x * m_tilts[1].x + m_tilts[1].y * m_tilts[1].y + m_tilts[1].z * m_tilts[1].z, 1.0,
                1e-9);
    EXPECT_DOUBLE_EQ(m_tilts[2].x, 0.0);
    EXPECT_DOUBLE_EQ(m_tilts[2].y, SDLInput::kTilt);
    EXPECT_DOUBLE_EQ(m_tilts[2].timestamp, 2.0);
    // Arrow keys also go out as ordinary key events besides steering the tilt, so the release of
    // the right arrow is the last entry.
    EXPECT_EQ(m_keys.back(), (std::pair<KeyCode, bool>{KeyCode::KEY_RIGHT_ARROW, false}));
}

TEST_F(InputTest, MinimisingAndRestoringCallTheHostOnceEachAndCancelTouches) {
    std::vector<std::string> calls;
    m_input->setCallbacks({[&] { calls.push_back("background"); }, [&] { calls.push_back("foreground"); },
                           [&] { calls.push_back("quit"); }});
    m_input->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    m_input->handleEvent(window(SDL_WINDOWEVENT_MINIMIZED));
    // Minimising a window can bring both events. The second finds the input already in the
    // background and must not call the host again; restored and shown pair up the same way on the
    // return.
    m_input->handleEvent(window(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(m_input->isInBackground());
    // Going to the background cancelled the touch, so this release has nothing to end and adds no
    // entry. That keeps the list at two: began and cancelled.
    m_input->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));  // the touch is gone
    m_input->handleEvent(window(SDL_WINDOWEVENT_RESTORED));
    m_input->handleEvent(window(SDL_WINDOWEVENT_SHOWN));
    SDL_Event app{};
    // The application events of mobile systems drive the same background state as the window
    // events, which gives the second pair of calls.
    app.type = SDL_APP_DIDENTERBACKGROUND;
    m_input->handleEvent(app);
    app.type = SDL_APP_WILLENTERFOREGROUND;
    m_input->handleEvent(app);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    m_input->handleEvent(quit);

    EXPECT_EQ(calls,
              (std::vector<std::string>{"background", "foreground", "background", "foreground", "quit"}));
    ASSERT_EQ(m_touches.size(), 2u);
    // rfind with start 0 returns 0 just when the text begins with the given words. The kind and
    // the id are checked, and the coordinates are left open.
    EXPECT_EQ(m_touches[1].rfind("cancelled 0", 0), 0u);
}
