// Update and draw of a 30-bone, 30-slot character looping an animation, as a fraction of the 30-fps
// frame budget. "Draw" builds the frame's render commands and vertices in the renderer's queue (through a
// headless GL context for the page texture); the queue is then discarded rather than executed.
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"
#include "skeleton-frame/SyntheticSkeleton.h"
#include "support/Figure.h"

#include <cstdio>
#include <cstdlib>

using namespace eng;

int main() {
    ::setenv("LP_NUM_THREADS", "2", 0);
    LogCapture quiet;
    SDLGLView* view = SDLGLView::createHeadless("bench", Size(640.f, 1136.f));
    if (!view) {
        std::fprintf(stderr, "bench-skeleton-frame: no headless GL context\n");
        return 1;
    }
    view->retain();

    constexpr int kBones = 30;
    auto atlas = skel::parseAtlas(tovo::bench::syntheticAtlas(kBones)).valueOr(nullptr);
    auto data =
        skel::parseSkeletonJson(tovo::bench::syntheticSkeletonJson(kBones, 2, 21), atlas, 0.3125f).valueOr(nullptr);
    Image page;
    page.width = page.height = 256;
    page.pixels.assign(256 * 256 * 4, 200);
    RefPtr<Texture2D> texture(Texture2D::createWithImage(page, "synthetic.png"));
    if (!data || !texture) {
        std::fprintf(stderr, "bench-skeleton-frame: set-up failed\n");
        return 1;
    }
    RefPtr<skel::SkeletonAnimation> node(skel::SkeletonAnimation::createWithData(data, {texture}));
    node->setAnimation(0, "anim0", true);
    int events = 0;
    node->setEventListener([&](int, const skel::SkeletonEvent&) { ++events; });

    Renderer& renderer = *Renderer::getInstance();
    const AffineTransform place{1, 0, 0, 1, 320, 300};
    constexpr int kFramesPerSample = 300;
    auto frames = [&] {
        for (int i = 0; i < kFramesPerSample; ++i) {
            node->update(1.f / 30.f);
            node->draw(renderer, place, 0);
            if (renderer.getQueuedCommandCount() > 64) renderer.discardQueue();
        }
    };
    frames();  // warm-up
    const double perFrame = tovo::bench::medianSeconds(31, frames) / kFramesPerSample;
    renderer.discardQueue();
    if (events == 0) return 1;
    tovo::bench::printFigure("skeleton-frame", perFrame / tovo::bench::kFrameBudget, "of frame budget",
                             "<=", 0.006);
    view->release();
    return 0;
}
