// exercise-frame: one frame of the running exercise scene over the resource pack (Monday's cat looping
// its first exercise, the countdown, the menu): the director's update and the building of the frame's
// render commands, which are then discarded rather than executed by GL. As a fraction of the 30-fps
// frame budget (median over many frames).
#include <cstdio>

#include "Classes/SportLevel.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "exercise-frame/ExerciseScene.h"
#include "support/Figure.h"

int main() {
    eng::LogCapture quiet;
    if (!tovo::bench::setUpExerciseScene("bench-exercise-frame")) return 1;
    eng::Director* director = eng::Director::getInstance();
    eng::Node* level = SportLevel::createLevel("sc-01-cat");
    if (!level || !g_level) {
        std::fprintf(stderr, "bench-exercise-frame: the Monday level did not build\n");
        return 1;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(level);
    director->runWithScene(scene);
    director->runFrames(30);
    g_level->startSportActions();
    director->runFrames(30);

    eng::Renderer& renderer = *eng::Renderer::getInstance();
    const eng::AffineTransform identity{1, 0, 0, 1, 0, 0};
    constexpr int kFramesPerSample = 30;
    auto frames = [&] {
        for (int i = 0; i < kFramesPerSample; ++i) {
            director->mainLoop();
            director->getRunningScene()->visit(renderer, identity, 0);
            renderer.discardQueue();
        }
    };
    frames();  // warm-up
    const double perFrame = tovo::bench::medianSeconds(15, frames) / kFramesPerSample;
    if (g_level->m_stepIndex != 0) {
        std::fprintf(stderr, "bench-exercise-frame: the programme left its first step (%d)\n",
                     g_level->m_stepIndex);
        return 1;
    }
    tovo::bench::printFigure("exercise-frame", perFrame / tovo::bench::kFrameBudget, "of frame budget",
                             "<=", 0.01);
    return 0;
}
