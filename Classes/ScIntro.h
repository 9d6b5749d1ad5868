// The boot screen "sc-bootscreen": the logo animation once with its jingle, then the day selector.
#pragma once

#include "Classes/BaseLevel.h"

class ScIntro : public BaseLevel {
public:
    // The registered factory: the level with scene file name + ".csb", set up; null when set-up fails.
    static eng::Node* createLevel(const char* name);

    explicit ScIntro(const LevelDesc& desc);
    ~ScIntro() override;

    bool init() override;
};
