// The credits and the notices the pack ships agree: every free work with a notice under res/licences/ is
// credited on About in both languages, and every font the pack ships has its notice.
#include "Classes/LocaManager.h"
#include "Classes/LocaTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// `work` holds the text before the first colon of the file's first line, and is empty when that
// line is empty or could not be read.
struct Notice {
    std::string file, work;
};

// Each notice starts with the line "WORK: what it made".
std::vector<Notice> shippedNotices() {
    std::vector<Notice> notices;
    const fs::path folder = fs::path(TOVO_PACK_DIR) / "res" / "licences";
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, so callers must treat an empty list as a failure.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::ifstream in(entry.path());
        std::string first;
        std::getline(in, first);
        // Without a colon `find` returns npos and the whole first line becomes the work; the
        // length check in the first test relies on that.
        notices.push_back({entry.path().filename().string(), first.substr(0, first.find(':'))});
    }
    return notices;
}

TEST(CreditsNotice, EveryNoticedWorkIsCreditedInBothLanguages) {
    std::map<std::string, LocaEntry> table;
    locaFillTable(table);
    const std::vector<Notice> notices = shippedNotices();
    ASSERT_FALSE(notices.empty()) << "no notices in the pack's res/licences/";
    for (const Notice& notice : notices) {
        // An empty name would be found in every credit text, and one above 40 characters suggests
        // a line without its colon, so both stop the test before the search.
        ASSERT_FALSE(notice.work.empty() || notice.work.size() > 40)
            << notice.file << ": no 'WORK: ...' first line";
        for (int language : {LocaEntry::kRussian, LocaEntry::kEnglish}) {
            bool credited = false;
            for (const LocaCredit& credit : kLocaCredits)
                credited = credited ||
                           table.at(credit.personKey).texts[language].find(notice.work) != std::string::npos;
            EXPECT_TRUE(credited) << notice.work << " (" << notice.file << ") is not credited in "
                                  << (language == LocaEntry::kRussian ? "Russian" : "English");
        }
    }
}

TEST(CreditsNotice, EveryShippedFontHasItsNotice) {
    const std::vector<Notice> notices = shippedNotices();
    std::error_code error;
    int fonts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TOVO_PACK_DIR) / "res" / "fonts", error)) {
        ++fonts;
        const std::string font = entry.path().filename().string();
        bool noticed = false;
        // The font's file name must begin with the work's name, case included. Every string starts
        // with an empty one, hence the guard.
        for (const Notice& notice : notices)
            noticed = noticed || (!notice.work.empty() && font.starts_with(notice.work));
        EXPECT_TRUE(noticed) << "the font " << font << " ships without a notice in res/licences/";
    }
    // An absent or empty folder skips the loop, and the test would pass without having looked at a
    // font.
    EXPECT_GT(fonts, 0);
}

}  // namespace
