// The game's text table: every key with its Russian and English text (UTF-8), used exactly as written.
#include "Classes/LocaTable.h"

namespace {

struct LocaRow {
    const char* key;
    const char* russian;
    const char* english;
};

constexpr LocaRow kRows[] = {
    // Day selector: the animation its screen skeleton plays.
    {"KEY_SELECTOR_SKELETON_ANIMATION", "active", "active-eng"},
    // Default display name of the language.
    {"KEY_LANG_NAME", "Русский", "English"},

    // About scene: credits roles, rating button, heading of the other apps.
    {"KEY_PROJECT_MOTHER", "мама проекта", "mother of project"},
    {"KEY_ILLUSTRATIONS", "иллюстрации", "illustrations"},
    {"KEY_DEVELOPER", "разработчик", "developer"},
    {"KEY_COMPOSER", "композитор", "sound-design"},
    {"KEY_ANIMATOR", "аниматор", "animator"},
    {"KEY_FITNESS", "фитнес-инструктор", "fitness-instructor"},
    {"KEY_RATE_APP", "оценить приложение", "rate us"},
    {"KEY_OTHER_APPS", "ДРУГИЕ НАШИ ПРИЛОЖЕНИЯ", "OTHER OUR APPS"},

    // Reminders, one per weekday.
    {"NOTIFY_SUN", "Дружок жду тебя. Время позаниматься.", "Hey pal, I am waiting for you. Time to workout."},
    {"NOTIFY_MON", "А ты не забыл про зарядку?", "Don't you forget about morning workout"},
    {"NOTIFY_TUE", "В здоровом теле, здоровый дух. Ждём тебя делать зарядку.",
     "We are waiting for you to do exercise."},
    {"NOTIFY_WED", "Ничего не пропустил. Готов приседать?", "Did you miss anything? Ready to squat?"},
    {"NOTIFY_THU", "Составь мне компанию. Пойдём на зарядку.", "Let's exercise together."},
    {"NOTIFY_FRI", "У тебя отличное настроение, пойдём прыгать.", "You have a good mood, let's go jump."},
    {"NOTIFY_SUT", "Зарядка ждёт тебя.", "Your morning workout is waiting for you."},

    // About, for grown-ups: the captions switch and the week page with its days.
    {"KEY_CAPTIONS_ON", "Субтитры: вкл.", "Captions: on"},
    {"KEY_CAPTIONS_OFF", "Субтитры: выкл.", "Captions: off"},
    {"KEY_WEEK_BUTTON", "Наша неделя", "Our week"},
    {"KEY_WEEK_TITLE", "Зарядка на этой неделе", "Workouts this week"},
    {"KEY_WEEK_TODAY", "сегодня", "today"},
    {"KEY_WEEK_DONE", "сделано!", "done!"},
    {"KEY_WEEK_CLOSE", "закрыть", "close"},
    {"KEY_WEEK_NO_REMINDERS", "В этой версии нет напоминаний в 09:00.",
     "This version sends no 09:00 reminders."},
    {"KEY_DAY_MON", "Понедельник", "Monday"},
    {"KEY_DAY_TUE", "Вторник", "Tuesday"},
    {"KEY_DAY_WED", "Среда", "Wednesday"},
    {"KEY_DAY_THU", "Четверг", "Thursday"},
    {"KEY_DAY_FRI", "Пятница", "Friday"},
    {"KEY_DAY_SAT", "Суббота", "Saturday"},
    {"KEY_DAY_SUN", "Воскресенье", "Sunday"},

    // Credits: who truly made each part: the project's own team, and the free works the pack is made
    // with (each one's notice ships in the pack's res/licences/).
    {"KEY_NAME_PROJECT_MOTHER", "команда tovosport", "the tovosport team"},
    {"KEY_NAME_ILLUSTRATIONS", "команда tovosport · шрифт Andika · librsvg",
     "the tovosport team · Andika font · librsvg"},
    {"KEY_NAME_DEVELOPER", "команда tovosport", "the tovosport team"},
    {"KEY_NAME_COMPOSER", "команда tovosport · FluidR3 GM · FluidSynth",
     "the tovosport team · FluidR3 GM · FluidSynth"},
    {"KEY_NAME_ANIMATOR", "команда tovosport", "the tovosport team"},
    {"KEY_NAME_FITNESS", "Festival · CMU ARCTIC · festvox-ru", "Festival · CMU ARCTIC · festvox-ru"},
};

}  // namespace

void locaFillTable(std::map<std::string, LocaEntry>& table) {
    for (const LocaRow& row : kRows) table.try_emplace(row.key, row.russian, row.english);
}
