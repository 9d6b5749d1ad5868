// Every sound the game plays or preloads: voice lines in both language folders, effects, theme tunes.
#include "PackCheck.h"

#include "Classes/SoundNames.h"
#include "engine/services/FileUtils.h"

#include <string>

namespace tovo::packcheck {
namespace {

constexpr const char* kLanguages[] = {"ru", "en"};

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
    const GameSounds::Names names = GameSounds::list();
    std::set<std::string> voiceLines(cueLines);
    voiceLines.insert(names.voiceLines.begin(), names.voiceLines.end());
    for (const std::string& name : voiceLines) checkVoice(name, report);
    for (const std::string& effect : names.effects) checkOgg("res/sounds/" + effect + ".ogg", report);
    for (const std::string& theme : names.themes) checkOgg("res/music/" + theme + ".ogg", report);
}

}  // namespace tovo::packcheck
