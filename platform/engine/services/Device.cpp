// Device services on the desktop: locale language, recorded vibrations, URLs opened by the desktop's opener.
#include "engine/services/Device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace eng {
namespace {

std::string localeValue() {
    // The order is the precedence, and an empty variable counts as unset: with LC_ALL empty and
    // LANG=de_DE.UTF-8, the result is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return v;
    }
    return {};
}

bool hasAllowedScheme(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const size_t n = std::strlen(scheme);
        if (url.size() > n && strncasecmp(url.c_str(), scheme, n) == 0) return true;
    }
    return false;
}

}  // namespace

std::string Device::getLanguageCode() {
    const std::string locale = localeValue();
    // The casts matter because isalpha is undefined for negative char values. "C" is too short and
    // "C.UTF-8" has a dot in second place, so both end as "en".
    const bool twoLetters = locale.size() >= 2 && std::isalpha(static_cast<unsigned char>(locale[0])) &&
                            std::isalpha(static_cast<unsigned char>(locale[1]));
    // Without its own test, "POSIX" would pass as two letters and give "po".
    if (!twoLetters || locale.rfind("POSIX", 0) == 0) return "en";
    // For example, "pt_BR.UTF-8" gives "pt".
    return {static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0]))),
            static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1])))};
}

void Device::vibrate(float seconds) {
    engineLog("Device: vibrate %.2f s", static_cast<double>(seconds));
    trace::Event("vibrate").add("seconds", seconds);
}

bool Device::openURL(const std::string& url) {
    if (!hasAllowedScheme(url)) {
        engineLog("Device: refusing to open '%s' (only http, https and mailto URLs are opened)", url.c_str());
        trace::Event("url.open").add("url", url).add("started", false);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In a page: a new tab, with no handle back to the game's page. The URL goes over as a string.
    const bool opened = EM_ASM_INT(
                            {
                                const tab = window.open(UTF8ToString($0), '_blank');
                                if (tab) tab.opener = null;
                                return tab ? 1 : 0;
                            },
                            url.c_str()) != 0;
    engineLog("Device: opening %s in a new tab", url.c_str());
    trace::Event("url.open").add("url", url).add("started", opened);
    return opened;
#else
    std::string opener = "xdg-open";
    if (const char* o = std::getenv("TOVO_URL_OPENER"); o && *o) opener = o;
    if (opener == "none") {
        engineLog("Device: open URL %s (recorded only)", url.c_str());
        trace::Event("url.open").add("url", url).add("started", false);
        return false;
    }
    // The URL is one argument of the opener, never shell text. "--" is not used: xdg-open takes none.
    std::string arg0 = opener;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engineLog("Device: cannot start '%s' for %s: %s", opener.c_str(), url.c_str(), std::strerror(rc));
        trace::Event("url.open").add("url", url).add("started", false);
        return false;
    }
    // Reap the opener when it ends so no zombie stays behind; fire and forget for the caller.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    engineLog("Device: opening %s with %s", url.c_str(), opener.c_str());
    trace::Event("url.open").add("url", url).add("started", true);
    return true;
#endif
}

}  // namespace eng
