// The rounded bar behind captions and the grown-ups' buttons.
#include "Classes/Parents/Pill.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/services/FileUtils.h"

namespace {

constexpr const char* kCapPicture = "scenes/captions/caption-cap.png";  // a white disc

}  // namespace

eng::ui::Layout* createPill(const eng::Size& size, const eng::Color3B& color) {
    auto* pill = eng::ui::Layout::create();
    pill->setAnchorPoint({0.f, 0.f});
    pill->setContentSize(size);
    // Half the shorter side, so that the middle's width cannot go below zero. A 240 x 62 button
    // gets radius 31 and a middle 178 wide.
    const float radius = std::min(size.height, size.width) / 2.f;
    // Looked up for the first pill only; later pills reuse that answer.
    static const bool haveCap = eng::FileUtils::getInstance()->isFileExist(kCapPicture);
    auto* middle = eng::ui::Layout::create();
    middle->setBackgroundColor({color.r, color.g, color.b, 255});
    if (!haveCap) {
        middle->setContentSize(size);
        pill->addChild(middle);
        return pill;
    }
    middle->setContentSize({size.width - 2.f * radius, size.height});
    middle->setPosition({radius, 0.f});
    pill->addChild(middle);
    // One disc for each end, at x = 31 and x = 209 on the 240 x 62 button.
    for (float x : {radius, size.width - radius}) {
        eng::Sprite* cap = eng::Sprite::create(kCapPicture);
        if (cap == nullptr || cap->getContentSize().height <= 0.f) continue;
        // Brings the disc to 2 * radius in height whatever the picture's own size; the check above
        // keeps a zero height out of this division.
        cap->setScale(2.f * radius / cap->getContentSize().height);
        cap->setPosition({x, size.height / 2.f});
        cap->setColor(color);
        pill->addChild(cap);
    }
    return pill;
}
