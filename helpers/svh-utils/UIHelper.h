// Feedback of a button press: a click sound and a short vibration, each governed by its setting.
#pragma once

class UIHelper {
public:
    // Plays "fx-button" when "soundEnabled" is set and vibrates for 0.07 s when "vibroEnabled" is set
    // (the settings store is created if it does not exist yet). Main thread.
    static void onButtonClick();
};
