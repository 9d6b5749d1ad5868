// The stand-in application: a title screen over the platform layer.
#include "preview/PreviewApp.h"

#include "engine/base/Trace.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"

namespace eng::host {
namespace {

// Builds a single scene once launching is done, in an order that matters: the view first, because
// the design resolution is set on it, then the scene laid out from the resulting visible size,
// then the input listeners, and last the call that runs the scene. Both listeners are attached to
// the background layer, which is in the scene whether or not the labels are. Going to the
// background and coming back just stop and restart the director's animation.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

bool PreviewApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // A view that is already set is kept with its own size and zoom; a new one is made just when
    // there is none, and failing to make it fails the launch.
    if (director->getOpenGLView() == nullptr) {
        GLView* view = GLView::createWithRect("tovosport", Rect{0, 0, 640, 1136}, 1.f);
        if (view == nullptr) return false;
        director->setOpenGLView(view);
    }
    // The width stays 640 and the visible height follows the window's shape, so the layout below
    // works from the visible size and not from 1136.
    director->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0 / 30.0);
    director->setDisplayStats(false);

    const Size visible = director->getVisibleSize();
    Scene* scene = Scene::create();
    LayerColor* background = LayerColor::create(Color4B{96, 178, 230, 255}, visible.width, visible.height);
    scene->addChild(background);

    Label* title = Label::createWithTTF("tovosport", kFont, 72);
    Label* hint = Label::createWithTTF("Зарядка скоро начнётся · Morning workout soon", kFont, 22);
    // If either label is null, both are left out and the launch still succeeds with the plain
    // background.
    if (title && hint) {
        title->setPosition({visible.width / 2, visible.height * 0.6f});
        hint->setPosition({visible.width / 2, visible.height * 0.45f});
        scene->addChild(title);
        scene->addChild(hint);
        title->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1.f, 1.1f), ScaleTo::create(1.f, 1.f))));
    }

    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](Touch* touch, Event*) {
        trace::Event("preview.tap").add("x", touch->getLocation().x).add("y", touch->getLocation().y);
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, background);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, background);

    director->runWithScene(scene);
    return true;
}

void PreviewApp::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void PreviewApp::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

}  // namespace eng::host
