// Counted objects, the end-of-frame release pool, RefPtr, boxed values and arrays.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/core/Boxed.h"
#include "engine/core/Scheduler.h"

using namespace eng;
using tovo::test::CoreTest;

namespace {

// Counts live instances.
class Counted : public Ref {
public:
    // Shared by all tests in the process, so a test that counts instances sets it to zero first.
    static inline int alive = 0;
    // The reference from new is handed to the pool. A caller that wants the object beyond the
    // current frame has to retain it.
    static Counted* create() {
        auto* c = new Counted();
        c->autorelease();
        return c;
    }
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

}  // namespace

TEST_F(CoreTest, AutoreleasedObjectsLiveUntilTheFrameEndsUnlessRetained) {
    Counted::alive = 0;
    Counted* dropped = Counted::create();
    Counted* kept = Counted::create();
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(dropped));
    EXPECT_EQ(Counted::alive, 2);

    // Draining the pool takes one reference from both objects: dropped falls to zero and is
    // deleted, kept goes from two to one, the one retained above.
    director()->mainLoop();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);

    // Made during a frame: gone when that frame ends.
    auto* node = Node::create();
    // The node is the target of the scheduled callback, and its own creation reference goes when
    // the pool is drained. This one keeps it alive until the release at the end.
    node->retain();
    director()->getScheduler()->scheduleOnce([](float) { Counted::create(); }, node, 0.f, false, "make");
    director()->mainLoop();
    EXPECT_EQ(Counted::alive, 0);
    node->release();
}

TEST_F(CoreTest, RefPtrHoldsOneReferenceThroughCopiesMovesAndResets) {
    Counted::alive = 0;
    // Not autoreleased, so no pool reference blurs the counts: one for the creator plus one for
    // each RefPtr that holds the object.
    auto* object = new Counted();  // creator's reference
    {
        RefPtr<Counted> a(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        RefPtr<Counted> b = a;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        // The move takes over the reference b held, so the count stays at 3 and b is left empty.
        RefPtr<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        c.reset();
        EXPECT_EQ(object->getReferenceCount(), 2u);
        a = a;  // self-assignment keeps the reference
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    // Of the three pointers just a still held the object at the closing brace, so leaving the
    // block takes the count from 2 to 1.
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(CoreTest, BoxedValuesAndArrays) {
    EXPECT_STREQ(Bool::create(true)->kindName(), "Bool");
    EXPECT_TRUE(Bool::create(true)->getValue());
    EXPECT_STREQ(Integer::create(-7)->kindName(), "Integer");
    EXPECT_EQ(Integer::create(-7)->getValue(), -7);
    EXPECT_STREQ(Float::create(1.5f)->kindName(), "Float");
    EXPECT_EQ(Float::create(1.5f)->getValue(), 1.5f);
    EXPECT_STREQ(Double::create(2.25)->kindName(), "Double");
    EXPECT_EQ(Double::create(2.25)->getValue(), 2.25);
    EXPECT_STREQ(String::create("hi")->kindName(), "String");
    EXPECT_STREQ(String::create("hi")->getCString(), "hi");
    EXPECT_STREQ(String::create(static_cast<const char*>(nullptr))->getCString(), "");

    Counted::alive = 0;
    RefPtr<Array> owned(Array::create());
    EXPECT_STREQ(owned->kindName(), "Array");
    owned->addObject(Counted::create());
    owned->addObject(Integer::create(3));
    director()->mainLoop();  // the array keeps its objects past the frame
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(owned->count(), 2u);
    EXPECT_EQ(static_cast<Integer*>(owned->getObjectAtIndex(1))->getValue(), 3);

    LogCapture log;
    // With two elements, index 2 is the first one out of range. It gives null and a log line;
    // adding null gives the second line and leaves the count alone.
    EXPECT_EQ(owned->getObjectAtIndex(2), nullptr);
    owned->addObject(nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(owned->count(), 2u);

    // The pool's reference to the array went with the frame above, so this is the last one. The
    // array is deleted at once and releases its elements, with no further frame needed.
    owned.reset();
    EXPECT_EQ(Counted::alive, 0);
}
