// The programme table: every step of the seven weekday programmes, in playing order.
// Exercise steps last 20 s and open with a voice line; 5 s idle steps stand between them, and the last
// idle step carries the programme's closing line.
#include "Classes/SportLevelDesc.h"

#include <initializer_list>
#include <memory>

// Spells out the weekday programmes as literal tables and turns them into heap objects reachable
// by level name. For each day makeProgramme copies one table into a new SportLevelDesc, and add
// hands that object over to the map. From then on the map holds plain pointers, so its own
// destructor frees none of the programmes, and each filled map needs deleteSportLevelDescs before
// it goes away. The constructor here swaps null texts for empty ones because building a
// std::string from a null pointer is undefined behaviour.
ActionDesc::ActionDesc(const char* animation_, float duration_, const char* voice_, const char* extraSound_)
    : animation(animation_ ? animation_ : ""),
      voice(voice_ ? voice_ : ""),
      extraSound(extraSound_ ? extraSound_ : ""),
      duration(duration_) {}

namespace {

// Gathers one day's settings and steps into a single object that the caller owns. The texts are
// copied into strings, so the arguments need not outlive the call. Unlike the ActionDesc
// constructor, this one does not replace null texts, so the four text arguments must not be null.
// Three of them stand side by side with the same type, and the compiler will not notice if the
// idle animation and the theme music are swapped.
std::unique_ptr<SportLevelDesc> makeProgramme(const char* skeleton, const char* idleAnimation,
                                              const char* themeMusic, const char* randomLinePrefix,
                                              int randomLineCount, std::initializer_list<ActionDesc> steps) {
    // Held by a unique_ptr from the start: the string and vector copies below can throw, and the
    // half-filled programme is then freed instead of leaking.
    auto programme = std::make_unique<SportLevelDesc>();
    programme->skeleton = skeleton;
    programme->idleAnimation = idleAnimation;
    // Copies every step, since the elements of an initializer list are const and cannot be moved
    // out, and the list's storage ends with the calling expression. The order of the table is kept
    // and is the playing order. For Monday this stores 22 steps, 11 of 20 s and 11 of 5 s, which
    // adds up to 275 s; Tuesday's 20 steps come to 250 s.
    programme->actions.assign(steps);
    programme->themeMusic = themeMusic;
    programme->randomLinePrefix = randomLinePrefix;
    // The count is also the highest number in use, because numbering starts at 1: with the prefix
    // "p-o-" and 13, Monday's lines run from p-o-1 to p-o-13. It has to change together with the
    // set of sounds under that prefix.
    programme->randomLineCount = randomLineCount;
    return programme;
}

// Takes the programme by value, so this function owns it until the map has accepted it. When the
// level name is already present, nothing is inserted, and the new programme is deleted as the
// parameter goes out of scope.
void add(SportLevelDescMap& programmes, const char* levelName, std::unique_ptr<SportLevelDesc> programme) {
    // get() only lends the pointer, and release() gives up ownership once the insertion has
    // reported success. Releasing first would leak the programme on a duplicate name or when the
    // map fails to allocate its node. Filling the same map twice therefore keeps the first seven
    // objects and frees the seven built by the second call.
    if (programmes.try_emplace(levelName, programme.get()).second) programme.release();
}

}  // namespace

// clang-format off
void fillSportLevelDescs(SportLevelDescMap& programmes) {
    // Monday: the cat.
    add(programmes, "sc-01-cat", makeProgramme("01-cat", "cat-00-idle", "monday_theme", "p-o-", 13, {
        {"cat-01-walk", 20.f, "p-1", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-02-turn-head", 20.f, "p-2", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-03-turn-hands-back", 20.f, "p-3", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-03-turn-hands-front", 20.f, "p-4", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-04-turn-body", 20.f, "p-5", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-05-squats", 20.f, "p-6", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-06-walk-yagodici", 20.f, "p-7", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-07-vipadi", 20.f, "p-8", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-08-run", 20.f, "p-9", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-09-slopes", 20.f, "p-10", ""},
        {"cat-00-idle", 5.f, "", ""},
        {"cat-10-jump", 20.f, "p-11", ""},
        {"cat-00-idle", 5.f, "p-12", ""},
    }));
    // Tuesday: the rabbit.
    add(programmes, "sc-02-rabbit", makeProgramme("02-rabbit", "rabbit-00-idle", "thuesday_theme", "vt-o-", 12, {
        {"rabbit-01-walk", 20.f, "vt-1", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-02-hands", 20.f, "vt-2", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-03-head", 20.f, "vt-3", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-04-plechi", 20.f, "vt-4", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-05-podjem", 20.f, "vt-5", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-06-nakloni", 20.f, "vt-6", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-07-prisedania", 20.f, "vt-7", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-08-chetverenki", 20.f, "vt-8", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-09-jumps", 20.f, "vt-9", ""},
        {"rabbit-00-idle", 5.f, "", ""},
        {"rabbit-10-jumps-2", 20.f, "vt-10", ""},
        {"rabbit-00-idle", 5.f, "vt-13", ""},
    }));
    // Wednesday: the fox.
    add(programmes, "sc-03-fox", makeProgramme("03-fox", "fox-00-idle", "wednesday_theme", "sr-o-", 14, {
        {"fox-01-walk", 20.f, "sr-1", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-02-hands-back", 20.f, "sr-2", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-02-hands-front", 20.f, "sr-3", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-03-head", 20.f, "sr-4", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-04-hands-2", 20.f, "sr-5", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-05-noski", 20.f, "sr-6", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-06-body", 20.f, "sr-7", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-07-prised", 20.f, "sr-8", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-08-nakloni", 20.f, "sr-9", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-09-mahi", 20.f, "sr-10", ""},
        {"fox-00-idle", 5.f, "", ""},
        {"fox-10-babochka", 20.f, "sr-11", ""},
        {"fox-00-idle", 5.f, "sr-12", ""},
    }));
    // Thursday: the koala.
    add(programmes, "sc-04-koala", makeProgramme("04-koala", "koala-00-idle", "thursday_theme", "ch-o-", 11, {
        {"koala-01-steps", 20.f, "ch-1", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-02-head", 20.f, "ch-2", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-03-plechi", 20.f, "ch-3", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-04-spina", 20.f, "ch-4", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-05-povoroti", 20.f, "ch-5", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-06-box", 20.f, "ch-6", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-07-k-nogam", 20.f, "ch-7", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-08-progib", 20.f, "ch-8", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-09-rastiagka", 20.f, "ch-9", ""},
        {"koala-00-idle", 5.f, "", ""},
        {"koala-10-jumps", 20.f, "ch-10", ""},
        {"koala-00-idle", 5.f, "ch-13", ""},
    }));
    // Friday: the panda.
    add(programmes, "sc-05-panda", makeProgramme("05-panda", "panda-00-idle", "friday_theme", "pt-o-", 15, {
        {"panda-01-walk", 20.f, "pt-1", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-02-hands", 20.f, "pt-2", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-03-head", 20.f, "pt-3", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-04-nakloni", 20.f, "pt-4", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-05-podiemi", 20.f, "pt-5", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-06-melnitca", 20.f, "pt-6", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-07-bugivugi", 20.f, "pt-7", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-08-kortochki", 20.f, "pt-8", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-09-rastyagka", 20.f, "pt-9", ""},
        {"panda-00-idle", 5.f, "", ""},
        {"panda-10-jumps", 20.f, "pt-10", ""},
        {"panda-00-idle", 5.f, "pt-13", ""},
    }));
    // Saturday: the dog.
    add(programmes, "sc-06-dog", makeProgramme("06-dog", "dog-00-idle", "saturday_theme", "su-o-", 9, {
        {"dog-01-pinguin", 20.f, "su-1", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-02-sheya", 20.f, "su-2", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-03-spina", 20.f, "su-3", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-04-ruki", 20.f, "su-4", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-05-nakloni", 20.f, "su-5", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-06-melnitza", 20.f, "su-6", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-07-podiem-nog", 20.f, "su-7", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-08-prisedania", 20.f, "su-8", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-09-rastyagka", 20.f, "su-9", ""},
        {"dog-00-idle", 5.f, "", ""},
        {"dog-10-jumps", 20.f, "su-10", ""},
        {"dog-00-idle", 5.f, "su-11", ""},
    }));
    // Sunday: the tiger.
    add(programmes, "sc-07-tiger", makeProgramme("07-tiger", "tiger-00-idle", "sunday_theme", "vo-o-", 9, {
        {"tiger-01-shagi", 20.f, "vo-1", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-02-head", 20.f, "vo-2", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-03-brass", 20.f, "vo-3", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-04-noski", 20.f, "vo-4", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-05-nakloni", 20.f, "vo-5", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-06-jacson", 20.f, "vo-6", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-07-vipadi", 20.f, "vo-7", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-08-prised", 20.f, "vo-8", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-09-nakloni", 20.f, "vo-9", ""},
        {"tiger-00-idle", 5.f, "", ""},
        {"tiger-10-jumps", 20.f, "vo-10", ""},
        {"tiger-00-idle", 5.f, "sr-12", ""},
    }));
}
// clang-format on

void deleteSportLevelDescs(SportLevelDescMap& programmes) {
    // The objects must go before the map is cleared, because clear() destroys only the entries and
    // would lose the last pointers to the programmes. Until clear() has run, the entries hold
    // dangling pointers and must not be read. Pointers copied out of the map earlier dangle from
    // here on too, so whoever keeps one has to stop using it before this call.
    for (auto& [name, programme] : programmes) delete programme;
    // Emptying the map makes a second call harmless, as the loop then finds nothing. Without it
    // the same pointers would be deleted twice. The map can also be filled afresh afterwards.
    programmes.clear();
}
