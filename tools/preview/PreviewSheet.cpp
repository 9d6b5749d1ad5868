// Preview sheets of the pack's skeletons: every animation as a strip of frames evenly spread over one
// loop, drawn by our own renderer on a headless view (Mesa's software GL), one PNG per skeleton. Under
// each frame stand the events keyed until the next one (voice cues with their loop, "loop-end").
//   tovo-preview --pack build/pack --out build/pack-preview [--frames 8] [NAME ...]
// Without names every res/spine/*.json of the pack is drawn. Exit status 1 when a skeleton does not load.
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace eng;
namespace fs = std::filesystem;

constexpr int kCellW = 160;
constexpr int kCellH = 260;
constexpr int kColumns = 8;  // cells across one drawn frame
constexpr int kRows = 4;     // cells down one drawn frame
const Color4B kSky{206, 236, 252, 255};

struct Options {
    std::string pack;
    std::string out;
    int frames = 8;
    std::vector<std::string> names;
};

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--pack" || a == "--out" || a == "--frames") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--pack") o.pack = v;
            if (a == "--out") o.out = v;
            if (a == "--frames") o.frames = std::clamp(std::atoi(v.c_str()), 1, 16);
        } else if (!a.empty() && a[0] != '-') {
            o.names.push_back(a);
        } else {
            return false;
        }
    }
    return !o.pack.empty() && !o.out.empty();
}

// One picture of the sheet: animation `anim` of the skeleton at `time`, in cell (column, row).
struct Cell {
    std::string anim;
    float time = 0.f;
    bool first = false;  // carries the animation's name
    std::string note;    // the events keyed until the next frame ("loop-end", "p-13-1 @1", "random @4")
    int sheetColumn = 0;
    int sheetRow = 0;
};

// Draws up to kColumns x kRows cells in one frame and copies each into the sheet.
void drawCells(const std::string& name, const std::vector<Cell>& cells, float fit, const Vec2& origin,
               Image& sheet) {
    Scene* scene = Scene::create();
    Director::getInstance()->replaceScene(scene);
    Director::getInstance()->mainLoop();
    scene->addChild(LayerColor::create(kSky, kColumns * kCellW, kRows * kCellH));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const float left = float(i % kColumns) * kCellW;
        const float bottom = float(kRows - 1 - int(i / kColumns)) * kCellH;
        auto* skel = skel::SkeletonAnimation::createWithJsonFile("spine/" + name + ".json",
                                                                 "spine/" + name + ".atlas", 1.f);
        skel->setScale(fit);
        skel->setPosition(left + origin.x, bottom + origin.y);
        skel->setAnimation(0, c.anim, true);
        skel->update(c.time);
        scene->addChild(skel);
        if (!c.note.empty()) {
            auto* note = Label::createWithTTF(c.note, kDefaultFontFile, 10.f, Size(kCellW - 6.f, 0.f));
            note->setTextColor(Color4B{150, 60, 40, 255});
            note->setAnchorPoint(Vec2(0.f, 0.f));
            note->setPosition(left + 3.f, bottom + 2.f);
            scene->addChild(note);
        }
        if (c.first) {
            auto* label = Label::createWithTTF(c.anim, kDefaultFontFile, 13.f);
            label->setTextColor(Color4B{40, 60, 90, 255});
            label->setAnchorPoint(Vec2(0.f, 1.f));
            label->setPosition(left + 4.f, bottom + kCellH - 3.f);
            scene->addChild(label);
        }
    }
    GLFrameRenderer::getInstance()->drawFrame(scene);
    Image frame = screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
    for (size_t i = 0; i < cells.size(); ++i) {
        const int fx = int(i % kColumns) * kCellW;
        const int fy = int(i / kColumns) * kCellH;
        const int sx = cells[i].sheetColumn * kCellW;
        const int sy = cells[i].sheetRow * kCellH;
        for (int y = 0; y < kCellH && fy + y < frame.height; ++y)
            for (int x = 0; x < kCellW && fx + x < frame.width; ++x) {
                std::memcpy(sheet.pixel(sx + x, sy + y), frame.pixel(fx + x, fy + y), 4);
                sheet.pixel(sx + x, sy + y)[3] = 255;
            }
    }
}

// The events an animation keys from `from` until `to` (and at `to` itself for the last frame): voice
// cues with the loop they speak in, random-line cues with the loop count they wait for.
std::string eventNote(const skel::Animation& anim, float from, float to, bool last) {
    std::string note;
    for (const skel::SkeletonEvent& e : anim.events) {
        if (e.getTime() < from || e.getTime() > to || (e.getTime() == to && !last)) continue;
        if (!note.empty()) note += ", ";
        note += e.getName();
        if (e.getName() != "loop-end") note += " @" + std::to_string(e.getIntValue());
    }
    return note;
}

bool previewSkeleton(const std::string& name, const Options& o) {
    auto* probe = skel::SkeletonAnimation::createWithJsonFile("spine/" + name + ".json",
                                                              "spine/" + name + ".atlas", 1.f);
    if (!probe->isLoaded()) {
        std::fprintf(stderr, "tovo-preview: %s does not load\n", name.c_str());
        return false;
    }
    // The data outlives the probe node, which the next frame's release pool frees.
    const std::shared_ptr<const skel::SkeletonData> data = probe->getSkeleton()->getDataPtr();
    // Fit the setup pose with room for raised arms and jumps: 1.45 times its height, centred.
    probe->setToSetupPose();
    probe->updateWorldTransform();
    Rect bounds = probe->getSkeletonBounds();
    const float fit = std::min((kCellW - 10) / (bounds.size.width * 1.5f), (kCellH - 22) / (bounds.size.height * 1.45f));
    const Vec2 origin(kCellW / 2.f - (bounds.origin.x + bounds.size.width / 2.f) * fit,
                      12.f - bounds.origin.y * fit + (bounds.size.height * 0.1f) * fit);

    std::vector<Cell> cells;
    int row = 0;
    for (const auto& anim : data->animations) {
        for (int f = 0; f < o.frames; ++f) {
            Cell c;
            c.anim = anim->getName();
            c.time = anim->getDuration() * float(f) / float(o.frames);
            c.first = f == 0;
            c.sheetColumn = f;
            c.sheetRow = row;
            c.note = eventNote(*anim, c.time, anim->getDuration() * float(f + 1) / float(o.frames), f + 1 == o.frames);
            cells.push_back(c);
        }
        ++row;
    }
    Image sheet;
    sheet.width = kCellW * o.frames;
    sheet.height = kCellH * std::max(row, 1);
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 255);
    const size_t perDraw = size_t(kColumns) * kRows;
    for (size_t i = 0; i < cells.size(); i += perDraw) {
        std::vector<Cell> batch(cells.begin() + long(i), cells.begin() + long(std::min(cells.size(), i + perDraw)));
        drawCells(name, batch, fit, origin, sheet);
    }
    const std::string path = (fs::path(o.out) / (name + ".png")).string();
    if (!writePNGFile(sheet, path)) return false;
    std::printf("tovo-preview: %s: %zu animations -> %s\n", name.c_str(), data->animations.size(), path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::fprintf(stderr, "usage: tovo-preview --pack DIR --out DIR [--frames N] [NAME ...]\n");
        return 2;
    }
    const fs::path spine = fs::path(o.pack) / "res" / "spine";
    if (o.names.empty()) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(spine, ec))
            if (e.path().extension() == ".json") o.names.push_back(e.path().stem().string());
        std::sort(o.names.begin(), o.names.end());
    }
    if (o.names.empty()) {
        std::fprintf(stderr, "tovo-preview: no skeletons in %s\n", spine.c_str());
        return 1;
    }
    fs::create_directories(o.out);
    ::setenv("LP_NUM_THREADS", "4", 0);
    SDLGLView* view = SDLGLView::createHeadless("tovo-preview", Size(kColumns * kCellW, kRows * kCellH));
    if (!view) {
        std::fprintf(stderr, "tovo-preview: no headless GL view\n");
        return 1;
    }
    view->retain();
    Director* director = Director::getInstance();
    view->setDesignResolutionSize(kColumns * kCellW, kRows * kCellH, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    director->setContentScaleFactor(1.f);
    director->setAnimationInterval(1.0 / 30.0);
    GLFrameRenderer::install();
    FileUtils::getInstance()->setSearchPaths({(fs::absolute(o.pack) / "res").string()});
    bool ok = true;
    for (const auto& name : o.names) ok = previewSkeleton(name, o) && ok;
    Renderer::getInstance()->discardQueue();
    director->reset();
    view->release();
    return ok ? 0 : 1;
}
