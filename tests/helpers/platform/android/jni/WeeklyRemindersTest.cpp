// The launch's reminders through the real VM and the app's Java part: one cancel of everything, then
// the week's pushes, leaving exactly one week (and nothing pending before) in the pending-reminders
// file however often it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "Classes/LocaManager.h"
#include "PendingRemindersFile.h"
#include "engine/base/Trace.h"
#include "engine/services/FileUtils.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "tests/platform/java/support/TestJvm.h"
#include "tests/support/TempDir.h"

namespace {

using tovo::test::BridgeFixture;

tovo::test::TestJvm* const kJvm =
    static_cast<tovo::test::TestJvm*>(::testing::AddGlobalTestEnvironment(new tovo::test::TestJvm()));

constexpr const char* kHandler = "com/brevanta/lib/NotifyHandler";

class WeeklyRemindersTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        eng::FileUtils::getInstance()->setWritablePath(kJvm->dataDir());
        LocaManager::getInstance()->setLangCode("en", "");
        useTestDataDir();
    }

    // Points the Java part at the test's directory; a service already open there is closed, so the next
    // call loads the pending-reminders file afresh, as a launch does.
    void useTestDataDir() {
        JavaCall* use = m_manager->GetMethod(kHandler, "setDataDir", "(Ljava/lang/String;)V", true);
        ASSERT_TRUE(use && use->Run(args({eng::String::create(m_dir.path().string())}), nullptr));
    }

    void TearDown() override {
        JavaCall* reset = m_manager->GetMethod(kHandler, "setDataDir", "(Ljava/lang/String;)V", true);
        EXPECT_TRUE(reset && reset->Run(args({eng::String::create(kJvm->dataDir())}), nullptr));
        BridgeFixture::TearDown();
    }

    void flushJava() {
        JavaCall* flush = m_manager->GetMethod(kHandler, "flush", "()V", true);
        ASSERT_TRUE(flush && flush->Run(nullptr, nullptr));
    }

    tovo::test::TempDir m_dir;
};

TEST_F(WeeklyRemindersTest, LaunchesLeaveExactlyOneWeekPending) {
    std::set<std::string> texts;
    for (const char* key :
         {"NOTIFY_SUN", "NOTIFY_MON", "NOTIFY_TUE", "NOTIFY_WED", "NOTIFY_THU", "NOTIFY_FRI", "NOTIFY_SUT"})
        texts.insert(g_locaMgr->getValue(key));

    // A reminder under an identifier the week never uses: only the launch's cancel of everything
    // removes it.
    CNotificationHelper().SchedulePopup("stray", "", "", 3600 * 1000);
    flushJava();
    const auto stray = tovo::test::readPendingReminders(m_dir.file("pending-reminders.tsv"));
    ASSERT_EQ(stray.size(), 1u);
    ASSERT_EQ(stray[0].id, "stray");

    // Each launch on its own: two on either side of 09:00:00 schedule different counts.
    struct Launch {
        std::vector<std::string> cancels, pushes, calls;
    };
    const auto launch = [] {
        eng::trace::Capture trace;
        ScheduleWeeklyReminders();
        return Launch{trace.ofKind("notify.cancel"), trace.ofKind("notify.push"), trace.ofKind("java.call")};
    };
    const int64_t before = static_cast<int64_t>(std::time(nullptr)) * 1000;
    const Launch first = launch();
    const Launch second = launch();  // a second launch replaces the week, it adds nothing
    flushJava();

    for (const Launch* l : {&first, &second}) {
        ASSERT_EQ(l->cancels.size(), 1u);
        EXPECT_NE(l->cancels[0].find(R"("id":"ALL","sent":true)"), std::string::npos) << l->cancels[0];
        // Seven days ahead, less today once its 09:00 has passed.
        ASSERT_TRUE(l->pushes.size() == 6u || l->pushes.size() == 7u) << l->pushes.size();
        for (const std::string& line : l->pushes)
            EXPECT_NE(line.find(R"("sent":true)"), std::string::npos) << line;
        for (const std::string& line : l->calls) EXPECT_NE(line.find(R"("ok":true)"), std::string::npos);
    }

    std::string header;
    const auto pending = tovo::test::readPendingReminders(m_dir.file("pending-reminders.tsv"), &header);
    EXPECT_EQ(header, tovo::test::kPendingRemindersHeader);
    ASSERT_EQ(pending.size(), second.pushes.size());
    const int64_t day = 24 * 3600 * 1000;
    for (size_t i = 0; i < pending.size(); ++i) {
        const auto& r = pending[i];
        SCOPED_TRACE(r.id);
        EXPECT_NE(r.id, "stray");
        EXPECT_EQ(r.id, r.message + "tovoFitness");
        EXPECT_EQ(r.title, "tovoFitness");
        EXPECT_EQ(r.extra, "");
        EXPECT_EQ(texts.count(r.message), 1u);
        if (i == 0) {
            EXPECT_GT(r.dueMillis, before);
            EXPECT_LE(r.dueMillis, before + day + 3600 * 1000);
        } else {
            const int64_t gap = r.dueMillis - pending[i - 1].dueMillis;
            EXPECT_TRUE(gap >= day - 3600 * 1000 && gap <= day + 3600 * 1000) << gap;
            EXPECT_NE(r.message, pending[i - 1].message);
        }
    }
}

// A pending-reminders file that no launch could have written costs what it holds and nothing more: the
// launch after it schedules its week.
TEST_F(WeeklyRemindersTest, ABadPendingFileDoesNotStopTheWeek) {
    namespace fs = std::filesystem;
    const std::string file = m_dir.file("pending-reminders.tsv");
    const std::string header = std::string(tovo::test::kPendingRemindersHeader) + "\n";
    struct BadFile {
        const char* what;
        std::function<void()> write;
    };
    const BadFile badFiles[] = {
        {"a record due at the end of time beside a good one",
         [&] {
             m_dir.write("pending-reminders.tsv", header + "9223372036854775807\tend\tm\tt\t\n" +
                                                      std::to_string(std::time(nullptr) * 1000 + 3600000) +
                                                      "\tgood\tm\tt\t\n");
         }},
        // Larger than the VM's heap; sparse, so it costs no disk.
        {"a file of 128 MiB",
         [&] {
             m_dir.write("pending-reminders.tsv", header);
             fs::resize_file(file, 128u << 20);
         }},
    };
    for (const BadFile& bad : badFiles) {
        SCOPED_TRACE(bad.what);
        bad.write();
        useTestDataDir();
        eng::trace::Capture trace;
        ScheduleWeeklyReminders();
        flushJava();
        const auto pushes = trace.ofKind("notify.push");
        ASSERT_TRUE(pushes.size() == 6u || pushes.size() == 7u) << pushes.size();
        for (const std::string& line : trace.ofKind("java.call"))
            EXPECT_NE(line.find(R"("ok":true)"), std::string::npos) << line;
        const auto pending = tovo::test::readPendingReminders(file);
        ASSERT_EQ(pending.size(), pushes.size());
        for (const auto& r : pending) EXPECT_EQ(r.id, r.message + "tovoFitness");
        fs::remove(file);
        fs::remove(file + ".corrupt");
    }
    EXPECT_FALSE(fs::exists(file + ".corrupt.1"));
}

}  // namespace
