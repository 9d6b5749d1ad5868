// Every sound the game plays or preloads: voice lines in both language folders, effects, theme tunes.
#include "PackCheck.h"

#include "Classes/SelectorLevel.h"
#include "Classes/SportLevelDesc.h"
#include "engine/services/FileUtils.h"

#include <string>
#include <string_view>

namespace tovo::packcheck {
namespace {

constexpr const char* kLanguages[] = {"ru", "en"};

// Effects played by name: buttons, the boot jingle, the selector's start, the eight flower notes.
constexpr const char* kEffects[] = {"other/click", "fx-button", "logo", "startgame"};
constexpr int kFlowerSounds = 8;

// Names of the selector's preload list that are not sounds: a folder and a list file. Preloading them
// finds no file, which the sound manager takes quietly.
bool isPreloadOnlyName(std::string_view name) {
    return name == "other" || name == "sounds.list";
}

// `path` below the pack root ("res/sounds/ru/p-1.ogg") must be an Ogg stream.
void checkOgg(const std::string& path, Report& report) {
    report.checked();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (files->fullPathForFilename(path).empty()) {
        report.fail(path, "missing");
        return;
    }
    if (!files->getDataFromFile(path).starts_with("OggS")) report.fail(path, "not an Ogg stream");
}

void checkVoice(const std::string& name, Report& report) {
    for (const char* language : kLanguages) checkOgg("res/sounds/" + std::string(language) + "/" + name + ".ogg", report);
}

}  // namespace

void checkSounds(Report& report, const std::set<std::string>& cueLines) {
    std::set<std::string> voiceLines(cueLines);
    std::set<std::string> themes;
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [level, programme] : programmes) {
        for (const ActionDesc& step : programme->actions)
            if (!step.voice.empty()) voiceLines.insert(step.voice);
        for (int i = 1; i <= programme->randomLineCount; ++i)
            voiceLines.insert(programme->randomLinePrefix + std::to_string(i));
        if (!programme->themeMusic.empty()) themes.insert(programme->themeMusic);
    }
    deleteSportLevelDescs(programmes);
    for (const char* name : kSelectorPreloadSamples)
        if (!isPreloadOnlyName(name)) voiceLines.insert(name);

    for (const std::string& name : voiceLines) checkVoice(name, report);
    for (const char* effect : kEffects) checkOgg("res/sounds/" + std::string(effect) + ".ogg", report);
    for (int i = 1; i <= kFlowerSounds; ++i)
        checkOgg("res/sounds/other/sc-other-flower-" + std::to_string(i) + ".ogg", report);
    for (const std::string& theme : themes) checkOgg("res/music/" + theme + ".ogg", report);
}

}  // namespace tovo::packcheck
