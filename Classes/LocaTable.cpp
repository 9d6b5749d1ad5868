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

    // Credits: the person in each role (see kLocaCredits).
    {"KEY_NAME_PROJECT_MOTHER", "Мария Ветрова", "Maria Vetrova"},
    {"KEY_NAME_ILLUSTRATIONS", "Анна Соколова", "Anna Sokolova"},
    {"KEY_NAME_DEVELOPER", "Илья Громов", "Ilya Gromov"},
    {"KEY_NAME_COMPOSER", "Павел Ручьёв", "Pavel Ruchyov"},
    {"KEY_NAME_ANIMATOR", "Ольга Зимина", "Olga Zimina"},
    {"KEY_NAME_FITNESS", "Дарья Лесная", "Darya Lesnaya"},
};

}  // namespace

void locaFillTable(std::map<std::string, LocaEntry>& table) {
    for (const LocaRow& row : kRows) table.try_emplace(row.key, row.russian, row.english);
}
