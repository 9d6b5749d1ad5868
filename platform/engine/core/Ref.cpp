// Reference counting and the end-of-frame release pool.
#include "engine/core/Ref.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace eng {

Ref::~Ref() = default;

void Ref::releaseLast() {
    if (m_referenceCount == 0) {
        ENG_ASSERT_LOG();  // released more often than retained
        return;
    }
    m_referenceCount = 0;
    delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    return *Engine::part<AutoreleasePool>(EnginePart::Pool, [] { return new AutoreleasePool(); });
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) m_objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing may autorelease new objects (destructors, callbacks): those wait for the next drain.
    std::vector<Ref*> draining;
    draining.swap(m_objects);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace eng
