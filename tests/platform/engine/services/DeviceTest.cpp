/*
 * Checks what device, analytics and random number calls leave behind that a test can observe.
 * Locale and opener settings are fed in through environment variables, which a scoped guard puts
 * back, so the tests do not disturb one another. Calls without a useful return value are judged by
 * the trace lines gathered while a Capture object is alive, so the capture must be made before the
 * call under test. The URL test goes further and reads the file that a real child script writes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <thread>

#include "engine/base/Trace.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "tests/support/TempDir.h"

namespace {

// Sets or, for a null value, unsets one environment variable and undoes this on destruction. The
// name is kept as a pointer, so it must outlive the object. The old value is copied because a
// later setenv may invalidate what getenv returned.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Device, LanguageCodeFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, "ru_RU.UTF-8", "ru"}, {nullptr, "en_US.UTF-8", "en"}, {nullptr, "uk_UA", "uk"},
        {"de_DE.UTF-8", "ru_RU", "de"}, {nullptr, "C", "en"},           {nullptr, "C.UTF-8", "en"},
        {nullptr, "POSIX", "en"},       {nullptr, nullptr, "en"},       {"RU", nullptr, "ru"},
    };
    // Kept unset for the whole loop so that a value from the machine running the tests cannot
    // decide the language.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(eng::Device::getLanguageCode(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(Device, VibrationIsTraced) {
    eng::trace::Capture trace;
    eng::Device::vibrate(0.07f);
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_NE(trace.lines()[0].find("\"seconds\":0.07"), std::string::npos);
}

TEST(Device, UrlGoesToTheOpenerAsOneArgumentWithoutAShell) {
    tovo::test::TempDir dir;
    const std::string out = dir.file("args.txt");
    // printf repeats its format per argument, so one argument ends in one bar and a split URL
    // would show several. The rename at the end means the awaited name appears only with complete
    // content.
    const std::string opener = dir.write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out + ".part\"\nmv \"" +
                                                          out + ".part\" \"" + out + "\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ScopedEnv env("TOVO_URL_OPENER", opener.c_str());
    const std::string url = "https://example.org/a?b=1&c=$(touch " + dir.file("pwned") + ");d";
    eng::trace::Capture trace;
    ASSERT_TRUE(eng::Device::openURL(url));
    // The script may still be running when openURL returns, so poll for up to 500 x 10 ms, about
    // five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(tovo::test::TempDir::read(out), url + "|");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    EXPECT_EQ(trace.ofKind("url.open").size(), 1u);
}

TEST(Device, OtherSchemesAndMissingOpenersAreRefused) {
    ScopedEnv env("TOVO_URL_OPENER", "/nonexistent/opener");
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-x", ""}) EXPECT_FALSE(eng::Device::openURL(url)) << url;
    EXPECT_FALSE(eng::Device::openURL("https://example.org"));
}

TEST(Analytics, EventsAreTracedWithTheirFields) {
    eng::trace::Capture capture;
    eng::AnalyticsClient& categorised = eng::AnalyticsClient::googleAnalytics();
    categorised.initialize();
    categorised.logEvent("Level Start", "", "", 0);
    eng::AnalyticsClient::flurry().initialize();
    eng::AnalyticsClient::flurry().logEvent("Level Start");
    const auto events = capture.ofKind("analytics.event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(R"("client":"google-analytics","name":"Level Start","action":"","label":"","value":0)"),
              std::string::npos)
        << events[0];
    EXPECT_NE(events[1].find(R"("client":"flurry","name":"Level Start")"), std::string::npos) << events[1];
    // The short logEvent form leaves the action field out, whereas the long form above writes it
    // even when empty.
    EXPECT_EQ(events[1].find("action"), std::string::npos) << events[1];
}

TEST(Random, StaysInItsRanges) {
    eng::setRandomSeed(7);
    bool seenMin = false, seenMax = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::random(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        seenMin |= v == 1;
        seenMax |= v == 4;
        const float f = eng::rand_0_1();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
    }
    EXPECT_TRUE(seenMin && seenMax);
    EXPECT_EQ(eng::random(5, 5), 5);
    // Reversed bounds are accepted and still give a value from 3 to 9.
    const int swapped = eng::random(9, 3);
    EXPECT_TRUE(swapped >= 3 && swapped <= 9);
}

}  // namespace
