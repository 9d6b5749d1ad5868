// The host's pure pieces: the window's fit, the trace read back for the summary, the data directory.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "host/DataDir.h"
#include "host/RunReport.h"
#include "host/SceneQuery.h"
#include "host/SystemLog.h"
#include "host/WindowControls.h"
#include "tests/support/TempDir.h"

namespace {

TEST(WindowFit, TheWholeFrameShowsOnTheDisplayAndResizesKeepItsAspect) {
    // The expected zoom is the smallest of the requested one and the two ratios of usable to frame
    // size: the first row has 1920 / 640 = 3 across and 1032 / 1136 = 0.908 down, so the height
    // decides. With no display size both ratios would be 0, so the last row has to fall back to
    // the requested zoom.
    const eng::Size frame{640.f, 1136.f};
    const struct {
        eng::Size usable;
        float requested, zoom;
    } cases[] = {
        {{1920.f, 1080.f - 48.f}, 1.f, (1080.f - 48.f) / 1136.f},  // a 1080-pixel desktop: below 1
        {{2560.f, 1440.f - 48.f}, 1.f, 1.f},                       // room enough: as asked
        {{500.f, 2000.f}, 1.f, 500.f / 640.f},                     // a narrow display: the width decides
        {{2560.f, 1440.f}, 0.5f, 0.5f},                            // never above what the app asked
        {{0.f, 0.f}, 1.f, 1.f},                                    // no display size known
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(eng::host::fitZoom(frame, c.usable, c.requested), c.zoom);
    EXPECT_EQ(eng::host::heightForWidth(frame, 640), 1136);
    EXPECT_EQ(eng::host::heightForWidth(frame, 320), 568);
    EXPECT_EQ(eng::host::heightForWidth({1080.f, 1920.f}, 540), 960);
}

TEST(WindowControls, F9SendsTheAppToTheBackgroundAndF10BringsItBack) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    int background = 0, foreground = 0;
    {
        // The inner scope ends `controls` before the event subsystem is shut down below. That
        // subsystem has to be up first, since press() puts its events on SDL's queue.
        eng::host::WindowControls controls({[&] { ++background; }, [&] { ++foreground; }});
        const auto press = [](SDL_Keycode key, bool repeat) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = key;
            event.key.repeat = repeat ? 1 : 0;
            SDL_PushEvent(&event);
        };
        // Three key events go in before one apply(): the repeat, which a held key produces, and
        // the unrelated key must add nothing to the count. Further down, a second apply() without
        // a new press shows that a request is used up once passed on.
        press(SDLK_F9, false);
        press(SDLK_F9, true);  // held down: still once
        press(SDLK_a, false);
        controls.apply();
        EXPECT_EQ(background, 1);
        EXPECT_EQ(foreground, 0);
        press(SDLK_F10, false);
        controls.apply();
        controls.apply();
        EXPECT_EQ(foreground, 1);
    }
    // The queue is shared by the whole process; whatever is left of the pushed events is cleared
    // so that a later test does not receive it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SceneQuery, ANamedNodeIsTappedAtFractionsOfItsSizeWhereverItIs) {
    // root > panel at (100, 200) > "play-btn" 50 x 40 at (10, 10) with a centred anchor; an invisible twin
    // drawn first; two tagged answers.
    eng::RefPtr<eng::Node> root(eng::Node::create());
    eng::Node* panel = eng::Node::create();
    panel->setPosition(100.f, 200.f);
    root->addChild(panel);
    // The twin has the same name and comes first among the children, so a search that took the
    // first match without looking at visibility would end here.
    eng::Node* hidden = eng::Node::create();
    hidden->setName("play-btn");
    hidden->setVisible(false);
    panel->addChild(hidden);
    eng::Node* button = eng::Node::create();
    button->setName("play-btn");
    // With the anchor in the middle, the button's lower-left corner is at 100 + 10 - 25 = 85 and
    // 200 + 10 - 20 = 190. A fraction of 0.5 adds 25 and 20, giving (110, 210); 0.05 adds 2.5 and
    // 2, giving (87.5, 192).
    button->setContentSize({50.f, 40.f});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(10.f, 10.f);
    panel->addChild(button);
    for (int i = 0; i < 2; ++i) {
        eng::Node* answer = eng::Node::create();
        answer->setName("answer-btn-" + std::to_string(i));
        answer->setTag(i);
        answer->setPosition(300.f + 100.f * i, 0.f);
        root->addChild(answer);
    }

    const struct {
        const char* name;
        float fx, fy;
        std::optional<int> tag;
        std::optional<eng::Vec2> expected;
    } cases[] = {
        {"play-btn", 0.5f, 0.5f, {}, eng::Vec2{110.f, 210.f}},    // the centre, not the hidden twin
        {"play-btn", 0.05f, 0.05f, {}, eng::Vec2{87.5f, 192.f}},  // near the lower-left corner
        {"answer-btn-*", 0.5f, 0.5f, 1, eng::Vec2{400.f, 0.f}},   // the tagged one of the pattern
        {"answer-btn-*", 0.5f, 0.5f, {}, eng::Vec2{300.f, 0.f}},  // the first of the pattern
        {"answer-btn", 0.5f, 0.5f, {}, {}},                       // a name is matched whole
        {"answer-btn-*", 0.5f, 0.5f, 7, {}},
        {"nothing", 0.5f, 0.5f, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point = eng::host::findNodePoint(root.get(), c.name, c.fx, c.fy, c.tag);
        // Presence is asserted first: a mismatch stops the test before an empty optional is read,
        // and rows that expect no point are done at the next line.
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (!point) continue;
        EXPECT_FLOAT_EQ(point->x, c.expected->x);
        EXPECT_FLOAT_EQ(point->y, c.expected->y);
    }
    // The button's own flag is still true here; only its parent is hidden, so the search has to
    // honour the parent's flag as well.
    panel->setVisible(false);
    EXPECT_FALSE(eng::host::findNodePoint(root.get(), "play-btn", 0.5f, 0.5f))
        << "a hidden panel hides its button";
    EXPECT_FALSE(eng::host::findAreaPoint(root.get(), "select-bb-1")) << "no skeleton here";
}

TEST(RunReport, ReadsTheTraceBackIntoTheSummary) {
    tovo::test::TempDir dir;
    // The reminder's 36000000 ms are 10 h, and its escaped quotes have to come out as plain ones.
    // The line that is not JSON stands before the last screenshot, so reading must skip it and go
    // on rather than stop.
    const std::string trace = dir.write(
        "trace.jsonl",
        R"({"t":0.000,"kind":"level.change","name":"sc-bootscreen"})"
        "\n"
        R"({"t":0.000,"kind":"settings.write","key":"soundEnabled","value":true})"
        "\n"
        R"({"t":0.000,"kind":"notify.push","id":"x","delay_ms":36000000,"message":"Time to \"jump\"","title":"t"})"
        "\n"
        R"({"t":1.500,"kind":"screenshot","file":"out/boot.png","ok":true})"
        "\n"
        R"({"t":2.700,"kind":"level.change","name":"sc-00-selector"})"
        "\n"
        R"({"t":2.800,"kind":"sound.play","name":"res/sounds/startgame.ogg","handle":2})"
        "\n"
        R"({"t":3.000,"kind":"screenshot","file":"out/missing.png","ok":false})"
        "\n"
        "not a trace line\n"
        R"({"t":4.000,"kind":"screenshot","file":"out/sel.png","ok":true})"
        "\n");
    const eng::host::RunReport report = eng::host::readRunReport(trace, 1 << 20);
    ASSERT_EQ(report.levels.size(), 2u);
    EXPECT_EQ(report.levels[1].text, "sc-00-selector");
    EXPECT_DOUBLE_EQ(report.levels[1].t, 2.7);
    ASSERT_EQ(report.sounds.size(), 1u);
    EXPECT_EQ(report.settings.at(0).text, "soundEnabled=true");
    ASSERT_EQ(report.reminders.size(), 1u);
    EXPECT_EQ(report.reminders[0].text, "in  10.0 h: Time to \"jump\"");
    // Only written screenshots, each with the level it shows.
    ASSERT_EQ(report.stops.size(), 2u);
    // A screenshot belongs to the latest level change before it: 1.5 s falls between the changes
    // at 0 and 2.7 s, and 4 s comes after the second. The one at 3 s has ok false and is left out.
    EXPECT_EQ(report.stops[0].level, "sc-bootscreen");
    EXPECT_EQ(report.stops[1].file, "out/sel.png");
    EXPECT_EQ(report.stops[1].level, "sc-00-selector");

    // A key inside a string value is not a field.
    EXPECT_EQ(eng::host::traceField(R"({"kind":"x","name":"\"kind\":\"y\""})", "kind"), "x");
    EXPECT_EQ(eng::host::traceField(R"({"t":1.5,"kind":"x"})", "t"), "1.5");
    EXPECT_EQ(eng::host::traceField(R"({"t":1.5})", "name"), "");
    EXPECT_TRUE(eng::host::readRunReport(dir.file("absent.jsonl"), 1 << 20).levels.empty());
    // Never more than was written, and never a device: either would fill the memory.
    const struct {
        // A device needs a check of its own, as the size reported for /dev/zero says nothing about
        // how much can be read from it. A refused file gives a report without levels and the
        // reason in `unreadable`.
        std::string file;
        uint64_t written;
        const char* why;
    } unreadable[] = {{trace, 100, "larger than 100 bytes"}, {"/dev/zero", 1 << 20, "a device"}};
    for (const auto& c : unreadable) {
        const eng::host::RunReport refused = eng::host::readRunReport(c.file, c.written);
        EXPECT_EQ(refused.unreadable, c.why) << c.file;
        EXPECT_TRUE(refused.levels.empty()) << c.file;
    }
}

// Puts the variables back as they were when the test ends.
class SavedEnvironment {
public:
    explicit SavedEnvironment(std::vector<std::string> names) : m_names(std::move(names)) {
        for (const std::string& name : m_names) {
            const char* v = std::getenv(name.c_str());
            // An unset variable (null from getenv) is kept apart from one set to an empty string.
            // The text is copied, because a later setenv may invalidate the pointer.
            m_values.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs after a failed ASSERT as well, since that merely returns from the test body. Index i
    // joins the two lists; a variable that was unset is removed again, not set to an empty string.
    ~SavedEnvironment() {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_values[i])
                setenv(m_names[i].c_str(), m_values[i]->c_str(), 1);
            else
                unsetenv(m_names[i].c_str());
        }
    }

private:
    std::vector<std::string> m_names;
    std::vector<std::optional<std::string>> m_values;
};

TEST(DataDir, TheUsersDirectoryFollowsXdgAndAnUnwritableOneKeepsNothing) {
    // Has to be built before the first setenv, or it would save the test's own values.
    const SavedEnvironment saved({"TOVO_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    tovo::test::TempDir dir;
    const struct {
        const char *tovo, *xdg, *home;
        std::string expected;
    } cases[] = {
        {"", "/x/share", "/home/u", "/x/share/tovosport"},
        {"", "", "/home/u", "/home/u/.local/share/tovosport"},
        {"/d", "/x/share", "/home/u", "/d"},
    };
    for (const auto& c : cases) {
        // An empty value counts as not given, so the choice goes from TOVO_DATA_DIR, taken as it
        // is, to XDG_DATA_HOME and then HOME, both with a subfolder added. The final 1 makes
        // setenv overwrite what the row before left behind.
        setenv("TOVO_DATA_DIR", c.tovo, 1);
        setenv("XDG_DATA_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(eng::host::DataDir::defaultPath(), c.expected);
    }

    {
        const eng::host::DataDir usable(dir.file("data"));
        EXPECT_TRUE(usable.keepsData());
        EXPECT_EQ(usable.path(), dir.file("data"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("data")));
    }
    std::string temporary;
    {
        const std::string blocker = dir.write("file", "x");
        // With a plain file in the way the object works on a temporary directory instead, and
        // FileUtils gives that directory plus a slash as the writable path. It is removed when the
        // scope ends, which is why `temporary` is declared outside.
        const eng::host::DataDir unusable(blocker + "/data");
        EXPECT_FALSE(unusable.keepsData());
        temporary = unusable.path();
        EXPECT_TRUE(std::filesystem::is_directory(temporary));
        EXPECT_EQ(eng::FileUtils::getInstance()->getWritablePath(), temporary + "/");
    }
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "the stand-in directory goes with the run";
}

TEST(SystemLog, AVirtualTimeRunLogsIntoItsOutputAndAWindowedOneIntoTheUsersState) {
    const SavedEnvironment saved({"XDG_STATE_HOME", "HOME"});
    // With virtual time the output folder decides and both variables are ignored. The last row has
    // neither variable and expects an empty path; appending to an empty HOME would give
    // /.local/state at the root of the file system.
    const struct {
        bool virtualTime;
        const char *xdg, *home;
        std::string expected;
    } cases[] = {
        {true, "/x/state", "/home/u", "out/run/system.log"},
        {false, "/x/state", "/home/u", "/x/state/tovosport/system.log"},
        {false, "", "/home/u", "/home/u/.local/state/tovosport/system.log"},
        {false, "", "", ""},
    };
    for (const auto& c : cases) {
        setenv("XDG_STATE_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(eng::host::systemLogPath(c.virtualTime, "out/run"), c.expected);
    }
}

}  // namespace
