// The week page: one row a day with its name, its animal and its mark.
#include "Classes/Parents/WeekPage.h"

#include <algorithm>

#include "Classes/LocaManager.h"
#include "Classes/Parents/Pill.h"
#include "Classes/Parents/PlayedDays.h"
#include "Classes/SoundNames.h"
#include "Classes/SportLevelDesc.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Text.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace {

constexpr int kPageZOrder = 1000000000;
constexpr eng::Color4B kPageColor{214, 240, 222, 255};  // About's mint
constexpr eng::Color4B kTitleColor{48, 96, 60, 255};
constexpr eng::Color4B kInkColor{72, 70, 96, 255};   // dark ink: over 6:1 on both row colours
constexpr eng::Color4B kDoneColor{110, 60, 0, 255};  // brown on the played rows' yellow
constexpr eng::Color3B kRowColor{255, 253, 245};
constexpr eng::Color3B kPlayedRowColor{255, 214, 102};
constexpr eng::Color3B kButtonColor{66, 120, 80};  // white text on it: 5:1
// The divisor that turns a row's height into the animal's scale.
constexpr float kCharacterHeight = 460.f;          // design units at game scale, ears up

// The animal of each weekday, Sunday first (the C library's numbering).
constexpr const char* kDayLevels[7] = {"sc-07-tiger", "sc-01-cat",   "sc-02-rabbit", "sc-03-fox",
                                       "sc-04-koala", "sc-05-panda", "sc-06-dog"};
// Indexed by played_days::weekday, as are kDayLevels and kDayTags; all three must keep Sunday
// first, or names, animals and tags would drift apart.
constexpr const char* kDayKeys[7] = {"KEY_DAY_SUN", "KEY_DAY_MON", "KEY_DAY_TUE", "KEY_DAY_WED",
                                     "KEY_DAY_THU", "KEY_DAY_FRI", "KEY_DAY_SAT"};
constexpr const char* kDayTags[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

eng::ui::Text* makeText(const std::string& text, const std::string& font, float size,
                        const eng::Color4B& color) {
    auto* label = eng::ui::Text::create(text, font, size);
    label->setTextColor(color);
    return label;
}

}  // namespace

WeekPage* WeekPage::create(const eng::Vec2& origin, const eng::Size& size, const std::string& fontFile) {
    auto* page = eng::initAutoreleased(new WeekPage(), &WeekPage::init);
    if (page != nullptr) {
        // Must be set before build, because placeChildren writes every text in this font.
        page->m_fontFile = fontFile;
        page->build(origin, size);
    }
    return page;
}

void WeekPage::openOn(eng::Node* level, const std::string& fontFile) {
    // The page is recognised by the name that build gives it, so pressing the week button again
    // while it is open adds no second page.
    if (level == nullptr || level->getChildByName(kName) != nullptr) return;
    const eng::Director* director = eng::Director::getInstance();
    if (WeekPage* page = create(director->getVisibleOrigin(), director->getVisibleSize(), fontFile))
        level->addChild(page, kPageZOrder);
}

bool WeekPage::closeOn(eng::Node* level) {
    eng::Node* page = level != nullptr ? level->getChildByName(kName) : nullptr;
    if (page == nullptr) return false;
    // The level's hold on the page ends here, so nothing below may use `page`.
    page->removeFromParent();
    eng::trace::Event("week.close");
    return true;
}

void WeekPage::onVisibleSizeChanged(const eng::Size& after) {
    setPosition(eng::Director::getInstance()->getVisibleOrigin());
    setContentSize(after);
    // The children are made anew instead of moved, since row heights, animal scales and positions
    // all follow from the size. This also reads the date and the stored list again.
    removeAllChildren();
    // False, so that a turned screen does not trace a second "week.show".
    placeChildren(after, false);
}

void WeekPage::build(const eng::Vec2& origin, const eng::Size& size) {
    setName(kName);
    setAnchorPoint({0.f, 0.f});
    setPosition(origin);
    setContentSize(size);
    setBackgroundColor(kPageColor);
    setTouchEnabled(true);  // swallows every touch meant for About below
    placeChildren(size, true);
}

void WeekPage::placeChildren(const eng::Size& size, bool announce) {
    const std::string& fontFile = m_fontFile;
    const LocaManager* loca = LocaManager::getInstance();
    const std::string lang = loca->getLangCode();
    // Read once for the whole page, so the week, the marks and the "today" tag agree even if
    // midnight passes while the rows are made.
    const CivilDate today = played_days::today();
    const std::array<CivilDate, 7> week = played_days::weekOf(today, played_days::firstWeekdayFor(lang));
    // Comes ascending from decode, as the binary search in the loop below requires.
    const std::vector<CivilDate> played = played_days::stored();

    auto* title = makeText(loca->getValue("KEY_WEEK_TITLE"), fontFile, 34.f, kTitleColor);
    title->setName("week-title");
    title->setPosition({size.width / 2.f, size.height * 0.91f});
    addChild(title);

    // A build that cannot schedule the 09:00 reminders (a browser) says so under the title, so that a
    // parent does not wait for them; the rows make room for the line.
    float top = size.height * 0.86f;
    // Kept in a variable because the trace at the end reports the same answer that decided the
    // notice.
    const bool remindersScheduled = CanScheduleReminders();
    if (!remindersScheduled) {
        auto* notice = makeText(loca->getValue("KEY_WEEK_NO_REMINDERS"), fontFile, 20.f, kInkColor);
        notice->setName("week-no-reminders");
        notice->setPosition({size.width / 2.f, top - 12.f});
        addChild(notice);
        // The seven rows share this loss, about 5 units each.
        top -= 36.f;
    }

    // Seven rows between the title (and the notice) and the close button, as tall as the screen allows.
    const float bottom = size.height * 0.16f;
    // On a visible height of 1000, top is 860 and bottom 160, so a row takes 100 units; with the
    // notice, top is 824 and a row takes about 95.
    const float rowHeight = (top - bottom) / 7.f;
    const float rowWidth = 580.f;
    SportLevelDescMap programmes;
    // Paired with deleteSportLevelDescs after the loop; an early return between the two would skip
    // it.
    fillSportLevelDescs(programmes);
    // Blank-separated dates collected for the trace event only; nothing on the page shows them.
    std::string shownDays, playedDays;
    for (size_t i = 0; i < week.size(); ++i) {
        const CivilDate& date = week[i];
        // The tables are read by this number and not by i, since the week's first day depends on
        // the language: in Russian i = 0 is Monday, weekday 1.
        const int weekday = played_days::weekday(date);
        // A day after today cannot have been played, whatever the store says.
        const bool done = date <= today && std::binary_search(played.begin(), played.end(), date);
        // The pill is 10 units lower than its slot, which leaves the gap between rows.
        eng::ui::Layout* row = createPill({rowWidth, rowHeight - 10.f}, done ? kPlayedRowColor : kRowColor);
        row->setName(std::string("week-day-") + kDayTags[weekday]);
        // Gives the pill's lower edge, with y growing upwards; the 5 splits the gap evenly above
        // and below. With top 860 and 100 units a row, the first pill spans 765 to 855 and the
        // last 165 to 255.
        row->setPosition({(size.width - rowWidth) / 2.f, top - rowHeight * static_cast<float>(i + 1) + 5.f});
        addChild(row);
        const float middle = (rowHeight - 10.f) / 2.f;

        // If the programme or its skeleton cannot be had, the row goes without an animal but still
        // gets its name and mark.
        const auto found = programmes.find(kDayLevels[weekday]);
        if (found != programmes.end()) {
            if (auto* animal = UtilsGeneric::createSkeletonAnimation(found->second->skeleton)) {
                animal->setAnimation(0, found->second->idleAnimation, true);
                // With 100 units a row this is 86 / 460, about 0.19, which makes the animal 86
                // units high in a pill of 90.
                animal->setScale((rowHeight - 14.f) / kCharacterHeight);  // ears included
                animal->setPosition({78.f, 2.f});
                row->addChild(animal);
            }
        }
        auto* name = makeText(loca->getValue(kDayKeys[weekday]), fontFile, 28.f, kInkColor);
        name->setAnchorPoint({0.f, 0.5f});
        // Today's name moves up by 12 to make room for the "today" tag under it.
        name->setPosition({150.f, date == today ? middle + 12.f : middle});
        row->addChild(name);
        if (date == today) {
            auto* tag = makeText(loca->getValue("KEY_WEEK_TODAY"), fontFile, 20.f, kInkColor);
            tag->setAnchorPoint({0.f, 0.5f});
            tag->setPosition({150.f, middle - 18.f});
            row->addChild(tag);
        }
        if (done) {
            auto* mark = makeText(loca->getValue("KEY_WEEK_DONE"), fontFile, 28.f, kDoneColor);
            mark->setName("week-done");
            // Anchored at its right edge, so the mark ends 30 units from the pill's end however
            // long the word is in either language.
            mark->setAnchorPoint({1.f, 0.5f});
            mark->setPosition({rowWidth - 30.f, middle});
            row->addChild(mark);
            if (!playedDays.empty()) playedDays += ' ';
            playedDays += played_days::format(date);
        }
        if (!shownDays.empty()) shownDays += ' ';
        shownDays += played_days::format(date);
    }
    // The descriptions are needed only while the animals are made, so they are released once the
    // last row stands.
    deleteSportLevelDescs(programmes);

    eng::ui::Layout* close = createPill({240.f, 70.f}, kButtonColor);
    close->setName("week-close-btn");
    close->setPosition({(size.width - 240.f) / 2.f, size.height * 0.06f});
    close->setTouchEnabled(true);
    auto* closeLabel = makeText(loca->getValue("KEY_WEEK_CLOSE"), fontFile, 28.f, {255, 255, 255, 255});
    // The middle of the 240 x 70 pill; it has to change along with that size.
    closeLabel->setPosition({120.f, 35.f});
    close->addChild(closeLabel);
    close->addClickEventListener([this](eng::Ref*) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        // Comes last in the handler, because it takes the page, and this button with it, off the
        // level.
        closeOn(getParent());
    });
    addChild(close);

    // Only the first build goes on to the trace; a rebuild after a size change stops here.
    if (!announce) return;
    eng::trace::Event("week.show")
        .add("reminders", remindersScheduled ? "yes" : "no")
        .add("first", kDayTags[played_days::weekday(week.front())])
        .add("today", played_days::format(today))
        .add("days", shownDays)
        .add("played", playedDays);
}
