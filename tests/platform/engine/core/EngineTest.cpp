// The engine's one lifetime: shutdown() tears the scene graph down through a director that still
// answers, and the next getInstance() starts afresh.
#include "CoreFixture.h"

#include "engine/base/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace {

using eng::Engine;
using eng::EnginePart;
using tovo::test::CoreTest;
using tovo::test::Journal;
using tovo::test::TracedLayer;

// Notes, when it goes, whether the director it belongs to was still there.
class DirectorWitness : public eng::Node {
public:
    static DirectorWitness* create(bool* directorAnswered) {
        auto* node = new DirectorWitness();
        node->m_answered = directorAnswered;
        node->autorelease();
        return node;
    }
    ~DirectorWitness() override { *m_answered = Engine::isMade(EnginePart::Director); }

private:
    bool* m_answered = nullptr;
};

using EngineTest = CoreTest;

TEST_F(EngineTest, ShutdownEndsTheRunningSceneAndTheNextDirectorStartsAfresh) {
    TracedLayer* layer = runTracedLevel("level", journal);
    bool directorAnswered = false;
    layer->addChild(DirectorWitness::create(&directorAnswered));
    frames(10);
    eng::Node::create();  // autoreleased, in no tree: the pool's alone
    journal.take();

    Engine::shutdown();

    EXPECT_EQ(journal.take(),
              (std::vector<std::string>{"level.exitStart", "level.exit", "level.cleanup", "level.dtor"}));
    EXPECT_TRUE(directorAnswered);                       // torn down through a director still answering
    EXPECT_FALSE(Engine::isMade(EnginePart::Director));  // and not made again by its nodes going
    EXPECT_FALSE(Engine::isMade(EnginePart::Pool));
    EXPECT_EQ(eng::AutoreleasePool::getInstance().size(), 0u);
    {
        eng::trace::Capture trace;  // between two directors the trace's clock reads 0, not the one gone
        eng::trace::Event("between");
        ASSERT_EQ(trace.lines().size(), 1u);
        EXPECT_NE(trace.lines()[0].find("\"t\":0"), std::string::npos) << trace.lines()[0];
    }
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
}

TEST_F(EngineTest, ShutdownTwiceAndPartsNeverMadeAreHarmless) {
    Engine::shutdown();
    Engine::shutdown();
    EXPECT_FALSE(Engine::isMade(EnginePart::Textures));  // the core alone makes no render parts
    Engine::destroy(EnginePart::Fonts);
    EXPECT_NE(director(), nullptr);
}

}  // namespace
