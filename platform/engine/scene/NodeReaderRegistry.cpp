// Node reader registry: a map from class name to factory.
#include "engine/scene/NodeReaderRegistry.h"

#include "engine/base/Log.h"

#include <map>

namespace eng {
namespace {

// Stores factories by class name in one map, built on first use so that registrations made during
// static initialisation find it ready; a lookup runs the factory each time and passes on its
// answer, null included.
std::map<std::string, NodeReaderRegistry::Factory, std::less<>>& table() {
    static std::map<std::string, NodeReaderRegistry::Factory, std::less<>> readers;
    return readers;
}

}  // namespace

void NodeReaderRegistry::registerReader(const std::string& className, Factory factory) {
    if (className.empty() || !factory) {
        engineLog("NodeReaderRegistry: a reader needs a class name and a factory; '%s' refused",
                  className.c_str());
        return;
    }
    table()[className] = std::move(factory);
}

void NodeReaderRegistry::unregisterReader(const std::string& className) {
    table().erase(className);
}

bool NodeReaderRegistry::isRegistered(const std::string& className) {
    return table().count(className) > 0;
}

NodeReader* NodeReaderRegistry::readerFor(const std::string& className) {
    auto it = table().find(className);
    if (it == table().end()) return nullptr;
    // The copy keeps the callable alive while it runs, even if it replaces or removes its own
    // entry.
    const Factory factory = it->second;  // the factory may register readers itself
    return factory();
}

void NodeReaderRegistry::clear() {
    table().clear();
}

}  // namespace eng
