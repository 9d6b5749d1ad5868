// Device services: language, vibration, opening a URL. Main thread.
#pragma once

#include <string>

namespace eng {

class Device {
public:
    // Two-letter language code from the locale environment (LC_ALL, LC_MESSAGES, LANG), "en" when unset
    // or "C"/"POSIX".
    static std::string getLanguageCode();
    // Records a vibration of `seconds` (the desktop has no motor: a trace line and a log line).
    static void vibrate(float seconds);
    // Opens the URL with the desktop's opener (xdg-open), started directly, never through a shell.
    // Only http, https and mailto URLs are opened; returns whether the opener was started.
    // TOVO_URL_OPENER overrides the opener program (tests); "none" records the URL only.
    static bool openURL(const std::string& url);
};

// Random integer in the closed range [min, max]; float in [0, 1). Seeded from the clock, or by setSeed.
int random(int min, int max);
float rand_0_1();
void setRandomSeed(unsigned seed);

}  // namespace eng
