// The exercise scene's test fixture (see SportFixture.h).
#include "tests/Classes/support/SportFixture.h"

#include <jpeglib.h>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "Classes/HouseAds.h"
#include "Classes/InGameMenu.h"
#include "Classes/LocaManager.h"
#include "Classes/SoundNames.h"
#include "Classes/SportLevel.h"
#include "Classes/SportLevelDesc.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Text.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/LevelManager/LevelManager.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "tests/support/GLTestSupport.h"

namespace sport::test {

namespace {

// The registry lives for the process: the weekday levels and a bare selector are registered once.
void registerLevels() {
    static bool done = false;
    if (done) return;
    done = true;
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [name, programme] : programmes)
        LevelMgr::getInstance()->addLevelWithName(SportLevel::createLevel, name);
    // The registry was given only a creator and a name for each level, so the descriptions can go
    // as soon as the loop is done.
    deleteSportLevelDescs(programmes);
    // An empty layer is enough as the place a level leaves for; departures() recognises it by this
    // name.
    LevelMgr::getInstance()->addLevelWithName([](const char*) -> eng::Node* { return eng::Layer::create(); },
                                              "sc-00-selector");
    LevelMgr::getInstance()->addLevelWithName(SportLevel::createLevel, "sc-99-nobody");
}

const std::string& toneBytes() {
    // Encoded on the first call and kept for the process, since every test writes the same bytes
    // to many files. At 22050 samples a second, 0.05 s is about 1100 samples.
    static const std::string bytes = [] {
        tovo::test::tones::Tone tone;
        tone.seconds = 0.05;
        tone.frequency = 660.0;
        tone.amplitude = 0.3f;
        tone.rate = 22050;
        return tovo::test::tones::encodeTone(tone);
    }();
    return bytes;
}

std::string pngBytes(int width, int height, eng::Color4B color) {
    return eng::encodePNG(tovo::test::solidImage(width, height, color));
}

}  // namespace

// Searches the raw line instead of parsing JSON: with key "name", the text "name":"p-1" gives p-1.
// There must be no space after the colon, and an escaped quote would end the value early. A
// missing key gives an empty string.
std::string fieldText(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\":\"";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return "";
    const size_t start = at + tag.size();
    return line.substr(start, line.find('"', start) - start);
}

// Reads up to the first character that cannot belong to a number, so "t":3.25, gives 3.25. A
// missing key gives 0, which looks the same as a recorded 0.
double fieldNumber(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag);
    return at == std::string::npos ? 0.0 : std::strtod(line.c_str() + at + tag.size(), nullptr);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void SportTest::SetUp() {
    // The skip returns from this function only; a derived SetUp must check IsSkipped() before it
    // relies on anything below.
    if (!tovo::test::setUpDirectorForGL()) GTEST_SKIP() << "no GL context";
    eng::Director::getInstance()->setAnimationInterval(kFrame);
    // Both caches outlive a test, and tests write different pictures under the same names, so old
    // entries must not be found again.
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();

    eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));
    eng::FileUtils::getInstance()->setResourceRoot(m_dir.path().string());
    // These let a scene file name pics/wall.png while the file itself lies at res/pics/wall.png.
    eng::FileUtils::getInstance()->setSearchPaths({"", "res", "res/txtres"});
    // The generated voice lines lie under res/sounds/en, and voiceLines() counts only that folder.
    LocaManager::getInstance()->setLangCode("en", "");
    registerLevels();
    stampAdsToday();

    // Must be filled before writeProgrammes(), which writes it out as every tune and voice line.
    m_tone = toneBytes();
    ASSERT_FALSE(m_tone.empty());
    const std::filesystem::path fixtures = tovo::test::sourceDir() / "tests/Classes/fixtures/sport/res";
    writeResource("res/ScIngameMenuNode.csb",
                  tovo::test::TempDir::read((fixtures / "ScIngameMenuNode.csb").string()));
    writeResource("res/pics/btn.png", pngBytes(8, 8, {40, 160, 220, 255}));
    writeResource("res/pics/wall.png", pngBytes(64, 128, {150, 200, 255, 255}));
    writeResource("res/txtres/scenes/sc-about.png", pngBytes(32, 32, {230, 60, 60, 255}));
    // The single frame covers the whole 32 by 32 sheet written just above; the two sizes must
    // change together.
    writeResource("res/txtres/scenes/sc-about.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>about-close-btn.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string></dict>
</dict></dict></plist>)");
    writeJpeg("res/txtres/ads/ads-level-end.jpg", 200, 300);
    writeJpeg("res/txtres/ads/ads-level-start.jpg", 200, 300);
    writeProgrammes();
}

// GoogleTest calls this after a skipped set-up as well, so these steps also run when there was no
// GL context.
void SportTest::TearDown() {
    tovo::test::tearDownDirectorForGL();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));
    eng::FileUtils::getInstance()->setResourceRoot("");
}

void SportTest::writeResource(const std::string& path, const std::string& bytes) {
    m_dir.write(path, bytes);
}

// A path that does not exist is not an error.
void SportTest::removeResource(const std::string& path) {
    std::filesystem::remove(m_dir.path() / path);
}

void SportTest::writeJpeg(const std::string& path, int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before the compressor is created, because creating it can
    // already report errors. The standard handler ends the process on a fatal one.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and zero makes libjpeg allocate the buffer itself and enlarge it as
    // needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row of a single colour serves for every scanline, so the height costs no memory here.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = 250;
        row[x * 3 + 1] = 180;
        row[x * 3 + 2] = 40;
    }
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size hold their final values only once jpeg_finish_compress has run.
    writeResource(path, std::string(reinterpret_cast<const char*>(buffer), size));
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer; it came from
    // malloc and belongs to the caller.
    std::free(buffer);
}

// Marks both ads as already shown today, so levels open without one; a test that wants an ad calls
// clearAdsStamps() first.
void SportTest::stampAdsToday() {
    SettingsManager::getInstance()->setInt("firstAdsDate", getAdsDayStamp());
    SettingsManager::getInstance()->setInt("endAdsDate", getAdsDayStamp());
}

void SportTest::clearAdsStamps() {
    SettingsManager::getInstance()->setInt("firstAdsDate", 0);
    SettingsManager::getInstance()->setInt("endAdsDate", 0);
}

// Every weekday's scene, voice lines and tune; the skeletons follow at openLevel.
void SportTest::writeProgrammes() {
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [name, programme] : programmes) {
        writeResource("res/" + name + ".csb", R"({"format": "tovo-scene", "version": 1, "root": {
  "type": "node", "name": "root", "layout": {"percentSize": [100, 100]},
  "children": [
    {"type": "picture", "name": "bkg-wall", "image": {"file": "pics/wall.png"}, "position": [320, 568]},
    {"type": "node", "name": "spine-node", "position": [320, 300]}]}})");
        writeResource("res/music/" + programme->themeMusic + ".ogg", m_tone);
        // Programmes that share a skeleton add to one set of animations, and try_emplace leaves an
        // entry that is already there unchanged.
        auto& animations = m_animations[programme->skeleton];
        animations.try_emplace(programme->idleAnimation);
        for (const ActionDesc& step : programme->actions) animations.try_emplace(step.animation);
    }
    deleteSportLevelDescs(programmes);
    for (const std::string& line : GameSounds::list().voiceLines)
        writeResource("res/sounds/en/" + line + ".ogg", m_tone);
    writeResource("res/sounds/other/click.ogg", m_tone);
}

// Takes effect at the next openLevel, which writes the skeleton files; a level already open keeps
// what it loaded.
void SportTest::setAnimation(const std::string& skeleton, const std::string& animation,
                             const AnimationSpec& spec) {
    m_animations[skeleton][animation] = spec;
}

// Naming an unknown skeleton adds an empty entry, for which openLevel then writes a skeleton
// without animations.
void SportTest::dropAnimation(const std::string& skeleton, const std::string& animation) {
    m_animations[skeleton].erase(animation);
}

void SportTest::writeSkeleton(const std::string& skeleton) {
    // Declared in every skeleton, even when no animation keys it; the set also keeps an event
    // keyed twice from being declared twice.
    std::set<std::string> eventNames = {"loop-end"};
    std::ostringstream animations;
    const char* separator = "";
    for (const auto& [name, spec] : m_animations[skeleton]) {
        // The body turns to 10 degrees at half time and back to 0, so a duration of 2 gives keys
        // at 0, 1 and 2, and a loop joins without a jump.
        animations << separator << R"({"name": ")" << name << R"(", "duration": )" << spec.duration
                   << R"(, "bones": [{"bone": "body", "rotate": [[0, 0], [)" << spec.duration / 2
                   << ", 10], [" << spec.duration << R"(, 0]]}], "events": [)" << spec.events << "]}";
        separator = ",\n";
        // Every event an animation keys must be declared.
        for (size_t at = spec.events.find("\"event\": \""); at != std::string::npos;
             at = spec.events.find("\"event\": \"", at + 1)) {
            // The searched text is 10 characters long, so this is where the event's name begins.
            // Specs must write exactly one space after the colon, or the event goes undeclared.
            const size_t start = at + 10;
            eventNames.insert(spec.events.substr(start, spec.events.find('"', start) - start));
        }
    }
    std::ostringstream events;
    // The loop above left a comma here, which would otherwise open the event list.
    separator = "";
    for (const std::string& name : eventNames) {
        events << separator << R"({"name": ")" << name << R"("})";
        separator = ", ";
    }
    writeResource("res/spine/" + skeleton + ".json", R"({"format": "tovo-skeleton", "version": 1,
  "bones": [{"name": "root"}, {"name": "body", "parent": "root", "at": [0, 60]}],
  "slots": [{"name": "body", "bone": "body", "attachment": "body"}],
  "skins": [{"name": "default", "attachments": [{"slot": "body", "name": "body", "type": "region", "size": [120, 240]}]}],
  "events": [)" + events.str() + R"(],
  "animations": [)" + animations.str() + "]}");
    // The region must carry the attachment's name, body, and the page size must match the 16 by 16
    // picture written next.
    writeResource("res/spine/" + skeleton + ".atlas",
                  "page " + skeleton + ".png 16 16\nregion body 0 0 16 16\n");
    writeResource("res/spine/" + skeleton + ".png", pngBytes(16, 16, {240, 150, 60, 255}));
}

// ---- Running --------------------------------------------------------------------------------------

SportLevel* SportTest::openLevel(const std::string& name) {
    // Every skeleton is written again at each opening, which is how setAnimation and dropAnimation
    // reach the level.
    for (const auto& entry : m_animations) writeSkeleton(entry.first);
    if (!LevelMgr::getInstance()->changeLevel(name)) return nullptr;
    // A frame has to run before g_level is read, so that the requested change can take place.
    runFrames(1);
    return g_level;
}

void SportTest::runSeconds(double seconds) {
    eng::Director::getInstance()->runFor(seconds);
}

void SportTest::runFrames(int frames) {
    // The count must not be negative: the cast would turn -1 into an enormous number of frames.
    eng::Director::getInstance()->runFrames(static_cast<uint64_t>(frames));
}

double SportTest::now() const {
    return eng::Director::getInstance()->getTotalTime();
}

// Press and release come in the same instant, with no frame between them.
void SportTest::tapAt(const eng::Vec2& point) {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchesBegan(1, point);
    events->dispatchTouchesEnded(1, point);
}

void SportTest::tapNode(eng::Node* node) {
    // A failed assertion ends only this helper; the calling test carries on without the tap.
    ASSERT_NE(node, nullptr);
    const eng::Size& size = node->getContentSize();
    // The centre is taken in the node's own space, (50, 20) for a 100 by 40 node, and then
    // converted, so the scale and position of its parents count.
    tapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
}

void SportTest::pressBack() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, true);
    events->dispatchKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
}

InGameMenu* SportTest::menu() const {
    return g_level ? g_level->m_menu : nullptr;
}

// An empty result can mean no level, no menu, no label or a label without text.
std::string SportTest::countText() const {
    return menu() && menu()->m_countLabel ? menu()->m_countLabel->getString() : "";
}

bool SportTest::countShown() const {
    return menu() && menu()->m_countLabel && menu()->m_countLabel->isVisible() &&
           menu()->m_countBack->isVisible();
}

std::vector<Traced> SportTest::traced(const char* kind) const {
    std::vector<Traced> out;
    for (const std::string& line : m_trace.ofKind(kind))
        out.push_back({fieldNumber(line, "t"), fieldText(line, "name"), line});
    return out;
}

std::vector<Traced> SportTest::departures() const {
    std::vector<Traced> out;
    for (const Traced& change : traced("level.change"))
        if (change.name == "sc-00-selector") out.push_back(change);
    return out;
}

std::vector<Traced> SportTest::voiceLines() const {
    std::vector<Traced> out;
    // Taken by value because the name is shortened below; the line field keeps the full trace
    // text.
    for (Traced entry : traced("sound.play")) {
        const std::string prefix = "res/sounds/en/";
        if (entry.name.rfind(prefix, 0) != 0) continue;
        // Cuts the folder and the four characters of .ogg: res/sounds/en/p-1.ogg has 21
        // characters, and 21 - 14 - 4 leaves the 3 of p-1.
        entry.name = entry.name.substr(prefix.size(), entry.name.size() - prefix.size() - 4);
        out.push_back(entry);
    }
    return out;
}

std::string SportTest::animationOnTrack0() const {
    if (!g_level || !g_level->m_actor || !g_level->m_actor->m_skeleton) return "";
    eng::skel::TrackEntry* entry = g_level->m_actor->m_skeleton->getCurrent(0);
    // There is no entry while nothing plays on the track, which reads as an empty name.
    return entry ? entry->getAnimation().name : "";
}

}  // namespace sport::test
