// director-frame: one frame of 2 000 nodes with 2 000 running actions in virtual time, without drawing,
// as a fraction of the 30-fps frame budget (median over many frames).
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "support/Figure.h"

// Builds a scene tree of groups under one layer, starts an endlessly repeating action on each leaf
// node, and times the director's main loop over it. The virtual clock and the 1/30 s interval are
// set before the scene runs, so the work in a frame does not depend on how fast the machine is.
int main() {
    using namespace eng;
    constexpr int kGroups = 20;
    constexpr int kNodesPerGroup = 100;  // 2 000 nodes, one action each

    Director* director = Director::getInstance();
    director->setClockMode(ClockMode::Virtual);
    director->setAnimationInterval(1.0 / 30.0);
    auto* view = HeadlessGLView::create("bench", Size(640, 1136));
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);

    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        layer->addChild(group);
        for (int i = 0; i < kNodesPerGroup; ++i) {
            Node* node = Node::create();
            node->setContentSize(Size(40, 40));
            node->setPosition(static_cast<float>(i * 6), static_cast<float>(g * 50));
            group->addChild(node);
            // Each group gets 25 nodes of each case, 500 of each in all, so plain, eased and
            // chained actions are mixed.
            switch (i % 4) {
                case 0:
                    node->runAction(RepeatForever::create(Sequence::create(
                        EaseInOut::create(ScaleTo::create(0.5f, 1.2f), 2.f), ScaleTo::create(0.5f, 1.f))));
                    break;
                case 1:
                    node->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
                    break;
                case 2:
                    node->runAction(RepeatForever::create(
                        Sequence::create(FadeTo::create(1.f, 100), FadeIn::create(1.f))));
                    break;
                default:
                    // The two moves are relative and cancel out (+5, then -5), so a node does not
                    // drift over thousands of frames. One cycle is 0.7 + 0.3 + 0.2 = 1.2 s, or 36
                    // frames.
                    node->runAction(RepeatForever::create(
                        Sequence::create(EaseElasticOut::create(MoveBy::create(0.7f, Vec2(5, 0)), 0.3f),
                                         MoveBy::create(0.3f, Vec2(-5, 0)), DelayTime::create(0.2f))));
                    break;
            }
        }
    }
    director->runWithScene(scene);
    // Sixty frames of 1/30 s make 2 s, the length of the longest cycles (the rotation and the
    // fade).
    director->runFrames(60);  // warm up: the scene runs, every action has started and wrapped around

    const double frame = tovo::bench::medianSeconds(3000, [director] { director->mainLoop(); });
    // A limit of 0.015 allows about 0.5 ms of the 33.3 ms budget.
    tovo::bench::printFigure("director-frame", frame / tovo::bench::kFrameBudget, "of frame budget",
                             "<=", 0.015);
    director->reset();
    return 0;
}
