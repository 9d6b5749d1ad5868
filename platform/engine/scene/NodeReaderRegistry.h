// The process-wide table of node readers for custom node classes, by class name. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace eng {

class NodeReader;

class NodeReaderRegistry {
public:
    // Gives the reader for a class; the reader is not owned by the registry and must outlive its use.
    using Factory = std::function<NodeReader*()>;

    // Registers `factory` under `className`, replacing an earlier registration (registering again is
    // harmless). An empty name or factory is refused with a log line.
    static void registerReader(const std::string& className, Factory factory);
    static void unregisterReader(const std::string& className);
    static bool isRegistered(const std::string& className);
    // The reader for `className` (the factory's answer), or null when none is registered.
    static NodeReader* readerFor(const std::string& className);
    // Forgets every registration (tests).
    static void clear();
};

}  // namespace eng
