// The running scene, resource folders and trace helpers of the actor and level tests.
#include "ActorFixture.h"

#include "engine/core/Touch.h"
#include "engine/services/FileUtils.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/platform/hss/support/ToneEncoder.h"

#include <cmath>

#include "tests/support/GLTestSupport.h"
#include "tests/support/TempDir.h"

namespace actortest {

using namespace eng;

namespace {

// Every sound the tests play, encoded once per process as short real Vorbis tones.
const std::string& soundFolder() {
    // The TempDir object is never deleted, so its path stays valid for the rest of the process and
    // the tests share one set of files.
    static tovo::test::TempDir* dir = [] {
        auto* d = new tovo::test::TempDir();
        std::vector<std::string> names = {"tap", "start", "start-end", "active-end", "idle",
                                          "win", "logo",  "x",         "y"};
        // The numbers 1 to 8 match the range that FlowerSoundsNeverRepeatTheLastOne expects the
        // layer to pick from.
        for (int i = 1; i <= 8; ++i) names.push_back("other/sc-other-flower-" + std::to_string(i));
        tovo::test::tones::Tone tone;
        // Shorter than two frames at 30 fps (0.067 s), so a sound gives up its channel soon after
        // it starts.
        tone.seconds = 0.05;
        tone.amplitude = 0.3f;
        const std::string bytes = tovo::test::tones::encodeTone(tone);
        for (const std::string& name : names) d->write("res/sounds/" + name + ".ogg", bytes);
        return d;
    }();
    static const std::string path = dir->path().string();
    return path;
}

// The value of a string field of one trace line.
std::string field(const std::string& line, const std::string& key) {
    // Includes the opening quote of the value, so the text up to the next quote is the result:
    // "name":"tap" gives tap. A line without the key gives an empty string.
    const std::string open = "\"" + key + "\":\"";
    size_t at = line.find(open);
    if (at == std::string::npos) return {};
    at += open.size();
    return line.substr(at, line.find('"', at) - at);
}

double timeOf(const std::string& line) {
    size_t at = line.find("\"t\":");
    // Skips the four characters of the key; stod then stops at the first character that is not
    // part of the number. A line without a time gives -1.
    return at == std::string::npos ? -1.0 : std::stod(line.substr(at + 4));
}

}  // namespace

void ActorTest::SetUp() {
    // A failed assertion ends SetUp here, and gtest then skips the test body but still calls
    // TearDown.
    ASSERT_TRUE(tovo::test::setUpDirectorForGL()) << "no headless GL context";
    director()->setAnimationInterval(1.0 / 30.0);
    UtilsGeneric::selectedResource.skeletonScale = 1.f;
    FileUtils::getInstance()->setSearchPaths(
        {(tovo::test::sourceDir() / "tests/helpers/ActorLayer/fixtures").string(), soundFolder()});
    getSoundManager();
    showOnNewScene(nullptr);
    // Drops what the set-up itself traced and logged, so that the tests count sounds and
    // assertions from zero.
    m_trace.clear();
    m_log.clear();
}

void ActorTest::TearDown() {
    tovo::test::tearDownDirectorForGL();
    FileUtils::getInstance()->setSearchPaths({});
}

void ActorTest::seconds(double s) {
    // Rounding keeps a product slightly below a whole number from losing a frame; 0.4 s gives 12.
    // The factor must match the animation interval set in SetUp.
    frames(static_cast<uint64_t>(std::llround(s * 30.0)));
}

void ActorTest::showOnNewScene(Node* layer) {
    Scene* scene = Scene::create();
    if (layer) scene->addChild(layer);
    director()->replaceScene(scene);
    // replaceScene takes effect in the main loop, so one pass is needed before the scene is the
    // running one.
    director()->mainLoop();
}

ActorDesc* ActorTest::makeActor(const char* hitArea, const char* idle, const char* active,
                                const char* tapSound) {
    return new ActorDesc("duo", hitArea, idle, active, tapSound);
}

void ActorTest::tap(float x, float y) {
    touchDown(x, y);
    touchUp(x, y);
}

// Rebuilds the list from the trace at each call, so indexes stay valid until the trace is cleared.
// "res/sounds/tap.ogg" becomes "tap".
std::vector<Played> ActorTest::played() const {
    std::vector<Played> out;
    for (const std::string& line : m_trace.ofKind("sound.play")) {
        std::string name = field(line, "name");
        const std::string prefix = "res/sounds/";
        if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
        // Cuts the four characters of ".ogg"; the size check keeps the subtraction from wrapping
        // on a shorter name.
        if (name.size() > 4) name.resize(name.size() - 4);
        out.push_back({timeOf(line), name});
    }
    return out;
}

std::vector<std::string> ActorTest::playedNames() const {
    std::vector<std::string> out;
    for (const Played& p : played()) out.push_back(p.name);
    return out;
}

// Uses Played for its time and name pair; the level name is left as traced.
std::vector<Played> ActorTest::levelChanges() const {
    std::vector<Played> out;
    for (const std::string& line : m_trace.ofKind("level.change"))
        out.push_back({timeOf(line), field(line, "name")});
    return out;
}

}  // namespace actortest
