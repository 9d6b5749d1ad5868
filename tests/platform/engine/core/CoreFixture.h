// Shared fixture for the engine core tests: a fresh director with a headless 640x1136 view on the
// virtual clock at 30 fps, and nodes that write their lifecycle calls into a journal.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovo::test {

// The core only passes the render queue down the tree; core tests draw into this recorder.
class DrawRecorder final : public eng::RenderQueue {
public:
    std::vector<std::string> drawn;  // names of the nodes drawn, in order

    void addCommand(const eng::CustomCommand&) override {}
    void addCustomCommand(float, std::function<void()>) override {}
    void addTexturedQuads(eng::Texture2D*, std::span<const eng::TexturedVertex>, float, eng::BlendFunc) override {}
    void addTexturedTriangles(eng::Texture2D*, std::span<const eng::TexturedVertex>, std::span<const uint16_t>, float,
                              eng::BlendFunc) override {}
    void pushGroup(float, std::function<bool()>) override {}
    void popGroup(std::function<void()>) override {}
    size_t getOpenGroupCount() const override { return 0; }
    void pushClip(float, const eng::Rect&) override {}
    void popClip(float) override {}
};

// The recorder behind the queue a test node is drawn into.
inline DrawRecorder& recorder(eng::RenderQueue& queue) { return static_cast<DrawRecorder&>(queue); }

// Lifecycle calls in order, as "name.call".
struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& name, const char* call) { entries.push_back(name + "." + call); }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
};

// A layer that records its lifecycle, its destruction and its drawing.
class TracedLayer : public eng::Layer {
public:
    static TracedLayer* create(const std::string& name, Journal* journal) {
        auto* layer = new TracedLayer(name, journal);
        layer->init();
        layer->autorelease();
        return layer;
    }
    ~TracedLayer() override { m_journal->add(m_label, "dtor"); }

    void onEnter() override {
        eng::Layer::onEnter();
        m_journal->add(m_label, "enter");
    }
    void onEnterTransitionDidFinish() override {
        eng::Layer::onEnterTransitionDidFinish();
        m_journal->add(m_label, "enterDone");
    }
    void onExitTransitionDidStart() override {
        m_journal->add(m_label, "exitStart");
        eng::Layer::onExitTransitionDidStart();
    }
    void onExit() override {
        m_journal->add(m_label, "exit");
        eng::Layer::onExit();
    }
    void cleanup() override {
        m_journal->add(m_label, "cleanup");
        eng::Layer::cleanup();
    }
    void draw(eng::RenderQueue& renderer, const eng::AffineTransform&, uint32_t) override {
        recorder(renderer).drawn.push_back(m_label);
    }

private:
    TracedLayer(std::string label, Journal* journal) : m_label(std::move(label)), m_journal(journal) {}
    std::string m_label;
    Journal* m_journal;
};

// A node that draws its name, for drawing-order checks.
class NamedNode : public eng::Node {
public:
    static NamedNode* create(const std::string& name) {
        auto* node = new NamedNode();
        node->setName(name);
        node->autorelease();
        return node;
    }
    void draw(eng::RenderQueue& renderer, const eng::AffineTransform&, uint32_t) override {
        recorder(renderer).drawn.push_back(getName());
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::shutdown();  // a fresh engine for every test
        auto* view = eng::HeadlessGLView::create("test", eng::Size(640, 1136));
        view->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_WIDTH);
        director()->setOpenGLView(view);
        director()->setAnimationInterval(1.0 / 30.0);
    }
    void TearDown() override { eng::Engine::shutdown(); }

    static eng::Director* director() { return eng::Director::getInstance(); }

    // Makes `scene` the running scene (one frame).
    static void runScene(eng::Scene* scene) {
        director()->replaceScene(scene);
        director()->mainLoop();
    }
    // A running scene holding a traced layer; returns the layer.
    static TracedLayer* runTracedLevel(const std::string& name, Journal& journal) {
        auto* scene = eng::Scene::create();
        auto* layer = TracedLayer::create(name, &journal);
        scene->addChild(layer);
        runScene(scene);
        return layer;
    }
    static void frames(uint64_t n) { director()->runFrames(n); }

    // Outlives TearDown, which destroys the scenes that write to it.
    Journal journal;
};

// A running scene from the first frame on, with running nodes made on demand.
class RunningSceneTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        m_scene = eng::Scene::create();
        runScene(m_scene);
    }
    // A running node in the scene.
    eng::Node* node() {
        auto* n = eng::Node::create();
        m_scene->addChild(n);
        return n;
    }
    // Frames since the scene started.
    uint64_t frame() const { return director()->getTotalFrames() - 1; }

    eng::Scene* m_scene = nullptr;
};

}  // namespace tovo::test
