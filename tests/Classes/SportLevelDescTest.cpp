// The weekday programme table: shape of every programme, its series of voice lines and sample rows.
#include "Classes/SportLevelDesc.h"

#include <gtest/gtest.h>

namespace {

// The map holds plain pointers to its programmes, and the destructor gives them back through the
// matching delete function. Each test runs on a fixture object of its own, so it starts from a
// freshly filled table.
class ProgrammeTable : public ::testing::Test {
protected:
    ProgrammeTable() { fillSportLevelDescs(m_programmes); }
    ~ProgrammeTable() override { deleteSportLevelDescs(m_programmes); }

    // An unknown level is recorded as a failure and answered with an empty programme, so the test
    // can go on without touching the end iterator. The reference into the table is good for as
    // long as the fixture lives.
    const SportLevelDesc& programme(const std::string& level) const {
        const auto it = m_programmes.find(level);
        EXPECT_NE(it, m_programmes.end()) << level;
        static const SportLevelDesc empty;
        return it == m_programmes.end() ? empty : *it->second;
    }

    SportLevelDescMap m_programmes;
};

TEST_F(ProgrammeTable, EveryDayHasItsShape) {
    struct Day {
        const char* level;
        const char* skeleton;
        const char* idle;
        const char* music;
        const char* randomPrefix;
        int randomCount;
        const char* animalPrefix;  // every exercise animation starts with it
        const char* voiceSeries;   // exercise n opens with series + n
        // Listed by itself because it does not always follow from the series: the tiger's
        // exercises use "vo-", but its day closes with "sr-12", the same line as the fox's.
        const char* closingLine;
        // Exercises of 20 s and rests of 5 s take turns, so 22 steps give 11 x 25 = 275 s and 20
        // steps give 10 x 25 = 250 s.
        size_t steps;
        float totalSeconds;
    };
    const Day days[] = {
        {"sc-01-cat", "01-cat", "cat-00-idle", "monday_theme", "p-o-", 13, "cat-", "p-", "p-12", 22, 275.f},
        {"sc-02-rabbit", "02-rabbit", "rabbit-00-idle", "thuesday_theme", "vt-o-", 12, "rabbit-", "vt-",
         "vt-13", 20, 250.f},
        {"sc-03-fox", "03-fox", "fox-00-idle", "wednesday_theme", "sr-o-", 14, "fox-", "sr-", "sr-12", 22,
         275.f},
        {"sc-04-koala", "04-koala", "koala-00-idle", "thursday_theme", "ch-o-", 11, "koala-", "ch-", "ch-13",
         20, 250.f},
        {"sc-05-panda", "05-panda", "panda-00-idle", "friday_theme", "pt-o-", 15, "panda-", "pt-", "pt-13",
         20, 250.f},
        {"sc-06-dog", "06-dog", "dog-00-idle", "saturday_theme", "su-o-", 9, "dog-", "su-", "su-11", 20,
         250.f},
        {"sc-07-tiger", "07-tiger", "tiger-00-idle", "sunday_theme", "vo-o-", 9, "tiger-", "vo-", "sr-12", 20,
         250.f},
    };
    // The loop below finds a missing day but would not notice an extra one; the size does.
    EXPECT_EQ(m_programmes.size(), std::size(days));
    for (const Day& day : days) {
        SCOPED_TRACE(day.level);
        const SportLevelDesc& p = programme(day.level);
        EXPECT_EQ(p.skeleton, day.skeleton);
        EXPECT_EQ(p.idleAnimation, day.idle);
        EXPECT_EQ(p.themeMusic, day.music);
        EXPECT_EQ(p.randomLinePrefix, day.randomPrefix);
        EXPECT_EQ(p.randomLineCount, day.randomCount);
        ASSERT_EQ(p.actions.size(), day.steps);

        float total = 0.f;
        for (size_t i = 0; i < p.actions.size(); ++i) {
            const ActionDesc& step = p.actions[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            total += step.duration;
            EXPECT_EQ(step.extraSound, "");
            // Counted from 0, even steps are exercises and odd ones are rests.
            if (i % 2 == 0) {
                EXPECT_EQ(step.duration, 20.f);
                // rfind with start 0 can match only at the beginning, so this asks whether the
                // name starts with the animal's prefix.
                EXPECT_EQ(step.animation.rfind(day.animalPrefix, 0), 0u) << step.animation;
                // The idle animation has the same prefix, as in "cat-00-idle", so the check above
                // would let it through as an exercise.
                EXPECT_NE(step.animation, day.idle);
                // Two steps share one number: index 0 gives "p-1" for the cat, and index 20 gives
                // "p-11".
                EXPECT_EQ(step.voice, day.voiceSeries + std::to_string(i / 2 + 1));
            } else {
                EXPECT_EQ(step.duration, 5.f);
                EXPECT_EQ(step.animation, day.idle);
                // Rests are silent except the last one, which says goodbye: index 21 of the cat's
                // 22 steps has "p-12".
                EXPECT_EQ(step.voice, i + 1 == p.actions.size() ? day.closingLine : "");
            }
        }
        // Exact comparison works here, because sums of 20 and 5 this small have no rounding in a
        // float.
        EXPECT_EQ(total, day.totalSeconds);
    }
}

TEST_F(ProgrammeTable, SampleRowsOfEachDay) {
    struct Row {
        const char* level;
        size_t step;  // counted from 1
        const char* animation;
        float seconds;
        const char* voice;
    };
    // The number in an animation's name can lag behind the exercise's: the cat's step 7 is
    // exercise 4 with "p-4", yet its animation is "cat-03-turn-hands-front". The names therefore
    // cannot be derived and are spelled out.
    const Row rows[] = {
        {"sc-01-cat", 1, "cat-01-walk", 20, "p-1"},
        {"sc-01-cat", 7, "cat-03-turn-hands-front", 20, "p-4"},
        {"sc-01-cat", 13, "cat-06-walk-yagodici", 20, "p-7"},
        {"sc-01-cat", 21, "cat-10-jump", 20, "p-11"},
        {"sc-01-cat", 22, "cat-00-idle", 5, "p-12"},
        {"sc-02-rabbit", 7, "rabbit-04-plechi", 20, "vt-4"},
        {"sc-02-rabbit", 15, "rabbit-08-chetverenki", 20, "vt-8"},
        {"sc-02-rabbit", 19, "rabbit-10-jumps-2", 20, "vt-10"},
        {"sc-03-fox", 3, "fox-02-hands-back", 20, "sr-2"},
        {"sc-03-fox", 5, "fox-02-hands-front", 20, "sr-3"},
        {"sc-03-fox", 21, "fox-10-babochka", 20, "sr-11"},
        {"sc-04-koala", 1, "koala-01-steps", 20, "ch-1"},
        {"sc-04-koala", 13, "koala-07-k-nogam", 20, "ch-7"},
        {"sc-04-koala", 17, "koala-09-rastiagka", 20, "ch-9"},
        {"sc-05-panda", 11, "panda-06-melnitca", 20, "pt-6"},
        {"sc-05-panda", 13, "panda-07-bugivugi", 20, "pt-7"},
        {"sc-05-panda", 17, "panda-09-rastyagka", 20, "pt-9"},
        {"sc-06-dog", 1, "dog-01-pinguin", 20, "su-1"},
        {"sc-06-dog", 11, "dog-06-melnitza", 20, "su-6"},
        {"sc-06-dog", 13, "dog-07-podiem-nog", 20, "su-7"},
        {"sc-07-tiger", 1, "tiger-01-shagi", 20, "vo-1"},
        {"sc-07-tiger", 11, "tiger-06-jacson", 20, "vo-6"},
        {"sc-07-tiger", 20, "tiger-00-idle", 5, "sr-12"},
    };
    for (const Row& row : rows) {
        const SportLevelDesc& p = programme(row.level);
        // Guards the index below, also when programme() has answered with the empty programme.
        ASSERT_GE(p.actions.size(), row.step) << row.level;
        const ActionDesc& step = p.actions[row.step - 1];
        EXPECT_EQ(step.animation, row.animation) << row.level << " step " << row.step;
        EXPECT_EQ(step.duration, row.seconds) << row.level << " step " << row.step;
        EXPECT_EQ(step.voice, row.voice) << row.level << " step " << row.step;
    }
}

TEST_F(ProgrammeTable, UnknownLevelHasNoProgrammeAndRefillKeepsEntries) {
    // Asked through count, because programme() would report a failure for a missing level, and the
    // map's operator[] would insert one.
    EXPECT_EQ(m_programmes.count("sc-08-bear"), 0u);
    EXPECT_EQ(m_programmes.count("sc-00-selector"), 0u);

    // Keeps the pointer, not a copy, so the check after the refill shows that the very same object
    // is still there.
    SportLevelDesc* monday = m_programmes.at("sc-01-cat");
    fillSportLevelDescs(m_programmes);  // nothing replaced, nothing leaked
    EXPECT_EQ(m_programmes.at("sc-01-cat"), monday);
    EXPECT_EQ(m_programmes.size(), 7u);
}

}  // namespace
