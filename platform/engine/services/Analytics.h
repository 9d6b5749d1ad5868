// Analytics clients reached by the game: initialise, start a session, log an event.
// The desktop has no analytics service; each call becomes a trace line and a log line. Main thread.
#pragma once

#include <string>

namespace eng {

class AnalyticsClient {
public:
    // The two clients the game uses.
    static AnalyticsClient& googleAnalytics();
    static AnalyticsClient& flurry();

    void initialize();
    void startSession();
    void logEvent(const std::string& name);
    // An event with the four fields of a categorised analytics service (category, action, label, value).
    void logEvent(const std::string& category, const std::string& action, const std::string& label, long value);
    bool isInitialized() const { return m_initialized; }
    const std::string& name() const { return m_name; }

private:
    explicit AnalyticsClient(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
    bool m_initialized = false;
    bool m_sessionStarted = false;
};

}  // namespace eng
