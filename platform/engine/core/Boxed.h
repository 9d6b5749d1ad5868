// Boxed values as counted objects, and an array of counted objects (the Java call bridge converts them).
// Main thread only.
#pragma once

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace eng {

// A counted object that names its kind ("Bool", "Integer", "Float", "Double", "String", "Array").
class Boxed : public Ref {
public:
    virtual const char* kindName() const = 0;
};

// One boxed value of type V; `create` returns an autoreleased object.
template <class V, class Derived>
class BoxedValue : public Boxed {
public:
    static Derived* create(V value) {
        auto* object = new Derived(std::move(value));
        object->autorelease();
        return object;
    }
    const V& getValue() const { return m_value; }

protected:
    explicit BoxedValue(V value) : m_value(std::move(value)) {}

private:
    V m_value;
};

class Bool : public BoxedValue<bool, Bool> {
public:
    explicit Bool(bool value) : BoxedValue(value) {}
    const char* kindName() const override { return "Bool"; }
};

class Integer : public BoxedValue<int, Integer> {
public:
    explicit Integer(int value) : BoxedValue(value) {}
    const char* kindName() const override { return "Integer"; }
};

class Float : public BoxedValue<float, Float> {
public:
    explicit Float(float value) : BoxedValue(value) {}
    const char* kindName() const override { return "Float"; }
};

class Double : public BoxedValue<double, Double> {
public:
    explicit Double(double value) : BoxedValue(value) {}
    const char* kindName() const override { return "Double"; }
};

class String : public BoxedValue<std::string, String> {
public:
    explicit String(std::string value) : BoxedValue(std::move(value)) {}
    // A null pointer makes an empty string.
    static String* create(const char* value) {
        return BoxedValue::create(value ? std::string(value) : std::string());
    }
    static String* create(std::string value) { return BoxedValue::create(std::move(value)); }
    const char* getCString() const { return getValue().c_str(); }
    const char* kindName() const override { return "String"; }
};

// An ordered list of counted objects; it retains what it holds.
class Array : public Boxed {
public:
    // An empty autoreleased array.
    static Array* create();
    ~Array() override;

    // Appends and retains `object`; a null object is refused with a log line.
    void addObject(Ref* object);
    size_t count() const { return m_objects.size(); }
    // The object at `index`, or null (with a log line) when out of range.
    Ref* getObjectAtIndex(size_t index) const;
    void removeAllObjects();
    const std::vector<Ref*>& getObjects() const { return m_objects; }
    const char* kindName() const override { return "Array"; }

private:
    Array() = default;
    std::vector<Ref*> m_objects;
};

}  // namespace eng
