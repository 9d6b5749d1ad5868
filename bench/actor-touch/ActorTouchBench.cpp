// One touch routed through an actor layer of 8 overlapping touchable actors with 8 bounding-box areas
// each, where only the last area (in name order) of the back-most actor holds the touch, as a fraction of
// the 30-fps frame budget. Every front actor is asked first and tests all its areas in vain.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"
#include "helpers/ActorLayer/ActorLayer.h"
#include "support/Figure.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace eng;

namespace {

constexpr int kActors = 8;
constexpr int kAreas = 8;
constexpr float kAreaSpacing = 30.f;   // areas stacked upwards, one per row
constexpr float kActorSpacing = 20.f;  // actors side by side, overlapping
constexpr float kAreaRadius = 6.f;

// A skeleton of one bone with kAreas hexagonal bounding boxes "bb-0".."bb-7", box i centred at (0, 30 i).
std::string skeletonJson() {
    // Built by appending only: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary string.
    std::string slots, attachments;
    for (int i = 0; i < kAreas; ++i) {
        const std::string name = "bb-" + std::to_string(i);
        if (i) {
            slots += ",";
            attachments += ",";
        }
        slots += R"({"name": ")";
        slots += name;
        slots += R"(", "bone": "root", "attachment": ")";
        slots += name;
        slots += R"("})";
        attachments += R"({"slot": ")";
        attachments += name;
        attachments += R"(", "name": ")";
        attachments += name;
        attachments += R"(", "type": "box", "points": [)";
        for (int k = 0; k < 6; ++k) {
            const double a = k * 3.14159265358979 / 3;
            if (k) attachments += ",";
            attachments += std::to_string(kAreaRadius * std::cos(a));
            attachments += ",";
            attachments += std::to_string(i * kAreaSpacing + kAreaRadius * std::sin(a));
        }
        attachments += "]}";
    }
    std::string json = R"({"format": "tovo-skeleton", "version": 1, "bones": [{"name": "root"}], "slots": [)";
    json += slots;
    json += R"(], "skins": [{"name": "default", "attachments": [)";
    json += attachments;
    json += "]}]}";
    return json;
}

}  // namespace

int main() {
    LogCapture quiet;
    Director* director = Director::getInstance();
    director->setOpenGLView(HeadlessGLView::create("bench", Size(640.f, 1136.f)));
    auto data = skel::parseSkeletonJson(skeletonJson(), nullptr, 1.f).valueOr(nullptr);
    if (!data) {
        std::fprintf(stderr, "bench-actor-touch: the synthetic skeleton was refused\n");
        return 1;
    }

    auto* layer = new ActorLayer(LevelDesc::emptyLevel);
    if (!layer->init()) return 1;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    layer->release();
    director->replaceScene(scene);
    director->mainLoop();

    int hits = 0;
    for (int k = 0; k < kActors; ++k) {
        auto* actor = new ActorDesc("bench", nullptr, "", "", "");
        actor->m_skeleton = skel::SkeletonAnimation::createWithData(data);
        actor->m_skeleton->setPosition(k * kActorSpacing, 0.f);
        for (int i = 0; i < kAreas; ++i)
            actor->addTouchHandler(("bb-" + std::to_string(i)).c_str(),
                                   [&hits](ActorDesc*, const char*) { return ++hits, true; }, 0);
        layer->addActor(actor);
        actor->release();
    }
    director->mainLoop();

    // The last area of the back-most actor (added first, drawn first), in screen coordinates.
    const Vec2 touch = layer->m_actorRoot->convertToWorldSpace({0.f, (kAreas - 1) * kAreaSpacing});
    EventDispatcher* events = director->getEventDispatcher();
    auto route = [&] {
        events->dispatchTouchesBegan(1, touch);
        events->dispatchTouchesEnded(1, touch);
    };
    route();
    if (hits != 1 || layer->m_touchInfo.actor != layer->m_actors.front()) {
        std::fprintf(stderr, "bench-actor-touch: the touch did not reach the back-most actor's last area\n");
        return 1;
    }

    constexpr int kTouches = 2000;
    for (int i = 0; i < kTouches; ++i) route();  // warm-up
    const double perTouch = tovo::bench::medianSeconds(31,
                                                       [&] {
                                                           for (int i = 0; i < kTouches; ++i) route();
                                                       }) /
                            kTouches;
    if (hits != 1 + kTouches * 32) return 1;
    // Began and ended together: the figure is an upper bound of the touch-began routing.
    tovo::bench::printFigure("actor-touch", perTouch / tovo::bench::kFrameBudget, "of frame budget",
                             "<=", 0.002);
    return 0;
}
