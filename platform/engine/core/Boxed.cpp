// The array of counted objects.
#include "engine/core/Boxed.h"

#include "engine/base/Log.h"

namespace eng {

Array* Array::create() {
    auto* array = new Array();
    array->autorelease();
    return array;
}

Array::~Array() {
    removeAllObjects();
}

// Each call retains, so an object added twice is held twice and released twice.
void Array::addObject(Ref* object) {
    if (!ENG_CHECK(object != nullptr)) return;
    object->retain();
    m_objects.push_back(object);
}

Ref* Array::getObjectAtIndex(size_t index) const {
    if (index >= m_objects.size()) {
        engineLog("Array: index %zu out of range (count %zu)", index, m_objects.size());
        return nullptr;
    }
    return m_objects[index];
}

// The list is swapped out first: a destructor run by release() may reach this array again, and
// then finds it empty instead of changing the list being walked.
void Array::removeAllObjects() {
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects) object->release();
}

}  // namespace eng
