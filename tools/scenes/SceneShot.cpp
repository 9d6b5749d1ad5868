// Renders scene files of the resource pack headless, as the game would lay them out on one screen size,
// and writes one PNG per shot: how an artist sees a scene without running the game.
//
//   tovo_scene_shot --pack build/pack --size 640x960 --out DIR SHOT...
//
// A SHOT is a scene file, optionally followed by "+OVERLAY" scene files drawn above it ("@" after an
// overlay centres it, as the selector places the parental gate) and ":SKELETON/ANIMATION" (repeatable)
// to stand skeletons on the first node named "spine-node" or "*-spine-node", each posed at that
// animation's first frame or played up to "@SECONDS" after the animation's name, e.g.
// "sc-01-cat.csb:01-cat/cat-05-squats@0.6+ScIngameMenuNode.csb". The PNG is named after the shot's
// first scene file and the frame height.
#include "Classes/GameProfile.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/svh-utils/UtilsGeneric.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Actor {
    std::string skeleton, animation;
    float seconds = 0.f;  // how far the animation has played; 0 poses its first frame
};

struct Shot {
    std::string scene;
    std::vector<Actor> actors;
    std::vector<std::pair<std::string, bool>> overlays;  // file, centred
};

Shot parseShot(const std::string& text) {
    Shot shot;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '+') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    shot.scene = parts[0];
    for (size_t colon = shot.scene.rfind(':'); colon != std::string::npos; colon = shot.scene.rfind(':')) {
        std::string actorText = shot.scene.substr(colon + 1);
        shot.scene.resize(colon);
        Actor actor;
        size_t slash = actorText.find('/');
        actor.skeleton = actorText.substr(0, slash);
        if (slash != std::string::npos) actor.animation = actorText.substr(slash + 1);
        if (size_t at = actor.animation.find('@'); at != std::string::npos) {
            actor.seconds = std::strtof(actor.animation.c_str() + at + 1, nullptr);
            actor.animation.resize(at);
        }
        shot.actors.insert(shot.actors.begin(), actor);
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        bool centred = !parts[i].empty() && parts[i].back() == '@';
        shot.overlays.emplace_back(centred ? parts[i].substr(0, parts[i].size() - 1) : parts[i], centred);
    }
    return shot;
}

eng::Node* findSpineNode(eng::Node* node) {
    const std::string& name = node->getName();
    if (name == "spine-node" || (name.size() > 11 && name.ends_with("-spine-node"))) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findSpineNode(child)) return found;
    return nullptr;
}

bool render(const Shot& shot, const std::string& outPath) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    eng::Node* root = eng::SceneReader::createNodeWithFile(shot.scene);
    if (root == nullptr) return false;
    scene->addChild(root);
    for (const Actor& actor : shot.actors) {
        eng::Node* place = findSpineNode(root);
        auto* skeleton = UtilsGeneric::createSkeletonAnimation(actor.skeleton);
        if (place == nullptr || skeleton == nullptr) {
            std::fprintf(stderr, "scene-shot: %s: no spine node or skeleton %s\n", shot.scene.c_str(),
                         actor.skeleton.c_str());
            continue;
        }
        if (!actor.animation.empty() && actor.seconds > 0.f) {
            skeleton->setAnimation(0, actor.animation, false);
            skeleton->update(actor.seconds);
        } else if (!actor.animation.empty()) {
            UtilsGeneric::spResetSkeletonAnimationTo(skeleton, actor.animation);
        }
        place->addChild(skeleton);
    }
    const eng::Size visible = director->getVisibleSize();
    for (const auto& [file, centred] : shot.overlays) {
        eng::Node* overlay = eng::SceneReader::createNodeWithFile(file);
        if (overlay == nullptr) return false;
        if (centred) {
            eng::Node* holder = eng::Node::create();
            holder->setPosition({visible.width * 0.5f, visible.height * 0.5f});
            holder->addChild(overlay);
            overlay = holder;
        }
        scene->addChild(overlay);
    }
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->runFrames(1);
    return eng::screenshot::saveFrame(outPath);
}

}  // namespace

int main(int argc, char** argv) {
    std::string pack, out = ".";
    int width = int(GameProfile::kDesignWidth), height = int(GameProfile::kDesignHeight);
    std::vector<Shot> shots;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pack" && i + 1 < argc) {
            pack = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "scene-shot: --size needs WIDTHxHEIGHT\n");
                return 2;
            }
        } else {
            shots.push_back(parseShot(arg));
        }
    }
    if (pack.empty() || shots.empty()) {
        std::fprintf(stderr, "usage: tovo_scene_shot --pack DIR [--size WxH] [--out DIR] SHOT...\n");
        return 2;
    }
    ::setenv("LP_NUM_THREADS", "4", 0);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(std::filesystem::absolute(pack).string());

    eng::SDLGLView* view = eng::SDLGLView::createHeadless("scene-shot", eng::Size(float(width), float(height)));
    if (view == nullptr) {
        std::fprintf(stderr, "scene-shot: no headless GL context\n");
        return 1;
    }
    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(view);
    GameProfile::apply(view);
    director->setClockMode(eng::ClockMode::Virtual);
    eng::GLFrameRenderer::install();

    int failed = 0;
    for (const Shot& shot : shots) {
        std::string base = shot.scene.substr(0, shot.scene.rfind('.'));
        std::string path = out + "/" + base + "-" + std::to_string(height) + ".png";
        if (render(shot, path)) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "scene-shot: %s could not be rendered\n", shot.scene.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
