// Analytics clients recorded in the trace (the desktop has no analytics service).
#include "engine/services/Analytics.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"

namespace eng {

// The static is built on the first call and shared by every later one, so its flags last for the
// whole run.
AnalyticsClient& AnalyticsClient::googleAnalytics() {
    static AnalyticsClient client("google-analytics");
    return client;
}

AnalyticsClient& AnalyticsClient::flurry() {
    static AnalyticsClient client("flurry");
    return client;
}

void AnalyticsClient::initialize() {
    // The flag is never cleared, and calling again only adds another trace event.
    m_initialized = true;
    trace::Event("analytics.init").add("client", m_name);
}

void AnalyticsClient::startSession() {
    m_sessionStarted = true;
    trace::Event("analytics.session").add("client", m_name);
}

void AnalyticsClient::logEvent(const std::string& name) {
    // An early event is logged as such but still traced, so nothing is dropped.
    if (!m_initialized) engineLog("Analytics: %s logs '%s' before initialisation", m_name.c_str(), name.c_str());
    trace::Event("analytics.event").add("client", m_name).add("name", name);
}

void AnalyticsClient::logEvent(const std::string& category, const std::string& action, const std::string& label,
                               long value) {
    if (!m_initialized)
        engineLog("Analytics: %s logs '%s' before initialisation", m_name.c_str(), category.c_str());
    // The category goes under the "name" key, the one the single-argument overload uses, so a
    // trace reader finds both kinds of event by the same field.
    trace::Event("analytics.event")
        .add("client", m_name)
        .add("name", category)
        .add("action", action)
        .add("label", label)
        .add("value", static_cast<int64_t>(value));
}

}  // namespace eng
