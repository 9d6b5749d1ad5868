// Building the day selector through its factory (scene file, the three skeletons with their atlas pages,
// the buttons, the voice-over preload, the start jingle), as a ratio to reading the same files and
// decoding the same pictures alone, in the same run. Over the generated resource pack when it holds the
// selector, otherwise over the menu tests' fixtures.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Classes/GameProfile.h"
#include "Classes/SelectorLevel.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "support/Figure.h"

namespace fs = std::filesystem;

namespace {

// Sample count shared by the baseline, the factory builds and both partial timings, so that their
// medians rest on equally many runs.
constexpr int kRuns = 15;
// Used both as file stems under spine/ when the baseline's files are listed and as the names built
// alone at the end, so a change here moves both figures.
const char* const kSkeletons[] = {"00-screen", "tiger", "cat"};

// Every file the selector's set-up reads and every picture it decodes, found from the scene file and the
// atlases themselves.
struct SelectorFiles {
    std::vector<std::string> read;      // read whole
    std::vector<std::string> pictures;  // read and decoded
};

// Goes through the search paths, so it gives useful results only after main has added them.
std::string resolve(const std::string& name) {
    return eng::FileUtils::getInstance()->fullPathForFilename(name);
}

// Finds the work by scanning text with regular expressions, without building any scene or
// skeleton.
SelectorFiles listFiles() {
    SelectorFiles files;
    eng::FileUtils& fileUtils = *eng::FileUtils::getInstance();
    files.read.push_back(resolve("sc-00-selector.csb"));
    files.read.push_back(resolve("res/sounds/startgame.ogg"));
    const std::string scene = fileUtils.getDataFromFile("sc-00-selector.csb");
    // Captures the path without its quotes and allows white space around the colon: "file" :
    // "a/b.png" yields a/b.png.
    const std::regex picture(R"re("file"\s*:\s*"([^"]+)")re");
    // A picture the scene names several times is listed once, so the baseline decodes it once per
    // pass.
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), picture); it != std::sregex_iterator();
         ++it) {
        if (seen.insert((*it)[1]).second) files.pictures.push_back(resolve((*it)[1]));
    }
    // Anchored to the start of a row, which is why the atlas text is split into rows first: "page
    // synthetic.png 256 256" yields synthetic.png, and a row starting with "region" yields
    // nothing.
    const std::regex page(R"(^page\s+(\S+))");
    for (const char* skeleton : kSkeletons) {
        const std::string json = resolve(std::string("spine/") + skeleton + ".json");
        const std::string atlas = resolve(std::string("spine/") + skeleton + ".atlas");
        files.read.push_back(json);
        files.read.push_back(atlas);
        const std::string text = fileUtils.getDataFromFile(atlas);
        const std::regex line(R"([^\n]+)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
             ++it) {
            // Kept as a named string because the match holds iterators into it.
            const std::string row = (*it)[0];
            std::smatch match;
            if (std::regex_search(row, match, page))
                files.pictures.push_back((fs::path(atlas).parent_path() / match[1].str()).string());
        }
    }
    return files;
}

}  // namespace

int main() {
    ::setenv("TOVO_AUDIO", "null", 0);
    eng::LogCapture quiet;
    const fs::path pack = TOVO_PACK_DIR;
    // Both files must exist; with either one absent the fixtures are measured, at scale 1.
    const bool overPack =
        fs::exists(pack / "res/spine/00-screen.json") && fs::exists(pack / "res/sc-00-selector.csb");
    eng::FileUtils* fileUtils = eng::FileUtils::getInstance();
    if (overPack) {
        // The empty entry is the pack's root, where names that carry their own res/ resolve; the
        // scene file is named without it and is found through the res entry.
        for (const char* sub : {"res/generic", "res/music", "res/sound", "res/txtres", "res", ""})
            fileUtils->addSearchPath((pack / sub).string(), true);
    } else {
        std::fprintf(stderr, "bench-selector-enter: no selector in %s; measuring the test fixtures\n",
                     pack.string().c_str());
        fileUtils->addSearchPath(TOVO_FIXTURE_DIR, true);
    }

    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = eng::HeadlessGLView::create("bench", eng::Size(1242.f, 2204.f));
    view->setDesignResolutionSize(GameProfile::kDesignWidth, GameProfile::kDesignHeight,
                                  eng::ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    director->setContentScaleFactor(overPack ? GameProfile::kContentScaleFactor : 1.f);
    UtilsGeneric::selectedResource.skeletonScale = overPack ? GameProfile::kSkeletonScale : 1.f;

    const SelectorFiles files = listFiles();
    // Mixes file sizes with pixel counts, so it only shows that the baseline did some work.
    size_t bytes = 0;
    auto readAndDecode = [&] {
        for (const std::string& file : files.read) bytes += fileUtils->getDataFromFile(file).size();
        for (const std::string& file : files.pictures) {
            // A picture that does not decode becomes a default Image and the pass goes on.
            const eng::Image image = eng::decodeImage(fileUtils->getDataFromFile(file), file).valueOr({});
            bytes += static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
        }
    };
    std::vector<double> builds;
    bool built = true;
    // Times the factory call alone: emptying the texture cache comes before the clock starts, and
    // releasing the level comes after the sample is stored.
    auto buildSelector = [&] {
        // Without this, later builds could take their textures from the cache and skip the
        // decoding that the baseline pays for in every pass.
        eng::TextureCache::getInstance()->removeAllTextures();
        const auto start = std::chrono::steady_clock::now();
        eng::RefPtr<eng::Node> level = SelectorLevel::createLevel("sc-00-selector");
        builds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        auto* selector = dynamic_cast<SelectorLevel*>(level.get());
        // Once false, this stays false through later builds.
        built = built && selector != nullptr && selector->m_screenActor != nullptr;
        // Drops this reference before the pool is cleared, so the level does not outlive its own
        // run; selector must not be used from here on.
        level.reset();
        eng::AutoreleasePool::getInstance().clear();
    };

    // One untimed pass of each, so that first-use costs such as a cold file cache stay out of the
    // medians.
    readAndDecode();
    buildSelector();
    if (!built || bytes == 0) {
        std::fprintf(stderr, "bench-selector-enter: the selector was not built\n");
        for (const auto& line : quiet.lines()) std::fprintf(stderr, "  %s\n", line.message.c_str());
        return 1;
    }
    // Drops the warm-up build's sample, leaving kRuns samples for the median.
    builds.clear();
    const double baseline = tovo::bench::medianSeconds(kRuns, readAndDecode);
    for (int i = 0; i < kRuns; ++i) buildSelector();
    const double build = tovo::bench::medianOf(builds);
    // Where the factory's time goes: the scene file alone and the three skeletons alone.
    const double sceneAlone = tovo::bench::medianSeconds(kRuns, [] {
        // Here the cache clearing and the release are inside the measured function, unlike in
        // buildSelector, so the two partial times need not add up to the factory's.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::RefPtr<eng::Node> scene = eng::SceneReader::createNodeWithFile("sc-00-selector.csb");
        scene.reset();
        eng::AutoreleasePool::getInstance().clear();
    });
    const double skeletonsAlone = tovo::bench::medianSeconds(kRuns, [] {
        eng::TextureCache::getInstance()->removeAllTextures();
        for (const char* name : kSkeletons) {
            eng::RefPtr<eng::Node> skeleton = UtilsGeneric::createSkeletonAnimation(name);
        }
        eng::AutoreleasePool::getInstance().clear();
    });
    std::fprintf(stderr, "bench-selector-enter: scene file alone %.2f ms, skeletons alone %.2f ms\n",
                 sceneAlone * 1e3, skeletonsAlone * 1e3);
    std::fprintf(stderr,
                 "bench-selector-enter: %zu files read, %zu pictures decoded: %.2f ms; factory %.2f ms\n",
                 files.read.size(), files.pictures.size(), baseline * 1e3, build * 1e3);
    // A baseline of 20 ms and a factory time of 28 ms give 1.4, within the limit of 1.5.
    tovo::bench::printFigure("selector-enter", build / baseline, "x reading and decoding alone", "<=", 1.5);
    return 0;
}
