// tovo_pack_check --pack DIR: checks that every name the game asks for exists in the resource pack and
// prints one line per missing or broken name. Exit status 0 when the pack is complete, 1 otherwise.
// tovo_pack_check --list-names: prints the names the pack's stages make and check their sources against,
// a line each: every sound the game plays ("voice NAME", "effect NAME", "theme NAME") and every animation
// of the programme table ("animation SKELETON NAME"). It needs no pack.
#include "PackCheck.h"

#include "Classes/GameProfile.h"
#include "Classes/SoundNames.h"
#include "engine/core/Director.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace {

void listNames() {
    const GameSounds::Names names = GameSounds::list();
    for (const auto& [kind, list] :
         {std::pair{"voice", &names.voiceLines}, std::pair{"effect", &names.effects},
          std::pair{"theme", &names.themes}}) {
        for (const std::string& name : *list) std::printf("%s %s\n", kind, name.c_str());
    }
    for (const tovo::packcheck::SkeletonNeeds& needs : tovo::packcheck::skeletonTable()) {
        if (!needs.character) continue;
        for (const std::string& animation :
             std::set<std::string>(needs.animations.begin(), needs.animations.end()))
            std::printf("animation %s %s\n", needs.name.c_str(), animation.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list-names") {
        listNames();
        return 0;
    }
    std::string pack;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--pack") pack = argv[i + 1];
    if (pack.empty()) {
        std::fprintf(stderr, "usage: tovo_pack_check --pack DIR | --list-names\n");
        return 2;
    }
    ::setenv("LP_NUM_THREADS", "2", 0);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(std::filesystem::absolute(pack).string());
    eng::SDLGLView* view = eng::SDLGLView::createHeadless(
        "pack-check", eng::Size(GameProfile::kDesignWidth, GameProfile::kDesignHeight));
    if (view == nullptr) {
        std::fprintf(stderr, "pack-check: no headless GL context\n");
        return 1;
    }
    eng::Director::getInstance()->setOpenGLView(view);
    GameProfile::apply(view);  // the game's search paths, design area and scales

    tovo::packcheck::Report report;
    const auto cueLines = tovo::packcheck::checkSkeletons(report);
    tovo::packcheck::checkScenes(report);
    tovo::packcheck::checkContrast(report);
    tovo::packcheck::checkSounds(report, cueLines);
    tovo::packcheck::checkVoiceOverlap(report);
    for (const std::string& problem : report.problems()) std::printf("pack-check: %s\n", problem.c_str());
    std::printf("pack-check: %d names checked in %s, %zu missing or broken\n", report.checkedCount(), pack.c_str(),
                report.problems().size());
    return report.problems().empty() ? 0 : 1;
}
