// The mouth that follows the voice: envelopes read from the pack, sampled every frame onto two slots.
#include "helpers/ActorLayer/SpeakingMouth.h"

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kNodeName = "speaking-mouth";
constexpr const char* kHeader = "mouth 1 30";
constexpr double kValuesPerSecond = 30.0;
constexpr size_t kMostValues = 30 * 600;  // ten minutes: far longer than any line
constexpr float kShut = 0.1f;             // below this the smile shows
constexpr float kLeastStretch = 0.3f;     // the open mouth's height at the least openness, of its full height

}  // namespace

SpeakingMouth* SpeakingMouth::create() {
    return eng::initAutoreleased(new SpeakingMouth(), &SpeakingMouth::init);
}

SpeakingMouth* SpeakingMouth::of(const eng::skel::SkeletonAnimation* skeleton) {
    return skeleton ? skeleton->getChildByName<SpeakingMouth>(kNodeName) : nullptr;
}

void SpeakingMouth::speak(eng::skel::SkeletonAnimation* skeleton, const std::string& soundName) {
    if (!skeleton || !skeleton->findSlot("mouth") || !skeleton->findSlot("mouth-open") ||
        !skeleton->findBone("mouth"))
        return;
    const std::string file = "res/sounds/" + soundName + ".mouth";
    std::string error;
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile(file);
    std::optional<std::vector<float>> values;
    if (text.empty()) {
        error = "missing or empty";
    } else {
        values = parseEnvelope(text, error);
    }
    if (!values) {
        eng::engineLog("SpeakingMouth: '%s' %s; the mouth stays shut", file.c_str(), error.c_str());
        return;
    }
    SpeakingMouth* mouth = of(skeleton);
    if (!mouth) {
        mouth = create();
        if (!mouth) return;
        mouth->setName(kNodeName);
        skeleton->addChild(mouth);
        mouth->scheduleUpdate();
    }
    mouth->m_lines.push_back({std::move(*values), 0.0});
    mouth->pose(mouth->openness());
}

std::optional<std::vector<float>> SpeakingMouth::parseEnvelope(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string header, body;
    std::getline(in, header);
    std::getline(in, body);
    auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        return s;
    };
    if (trimmed(header) != kHeader) {
        error = std::string("does not start with '") + kHeader + "'";
        return std::nullopt;
    }
    std::vector<float> values;
    std::istringstream words(body);
    std::string word;
    while (words >> word) {
        char* end = nullptr;
        const float v = std::strtof(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || v < 0.f || v > 1.f) {
            error = "value " + std::to_string(values.size() + 1) + " '" + word.substr(0, 16) +
                    "' is not a number from 0 to 1";
            return std::nullopt;
        }
        if (values.size() == kMostValues) {
            error = "has more than " + std::to_string(kMostValues) + " values";
            return std::nullopt;
        }
        values.push_back(v);
    }
    if (values.empty()) {
        error = "has no values";
        return std::nullopt;
    }
    return values;
}

float SpeakingMouth::openness() const {
    float open = 0.f;
    for (const Line& line : m_lines) {
        const auto k = static_cast<size_t>(line.time * kValuesPerSecond +
                                           1e-4);  // a frame on the mark counts as reached
        if (k < line.values.size()) open = std::max(open, line.values[k]);
    }
    return open;
}

void SpeakingMouth::update(float dt) {
    for (Line& line : m_lines) line.time += dt;
    std::erase_if(
        m_lines, [](const Line& line) { return line.time * kValuesPerSecond >= double(line.values.size()); });
    // A paused character (its skeleton frozen) holds its mouth too; the lines' clocks run on with the
    // voice, so the mouth is in step again when the character moves on.
    auto* skeleton = dynamic_cast<eng::skel::SkeletonAnimation*>(getParent());
    if (skeleton && skeleton->getTimeScale() == 0.f) return;
    pose(openness());
}

void SpeakingMouth::pose(float open) {
    auto* skeleton = dynamic_cast<eng::skel::SkeletonAnimation*>(getParent());
    if (!skeleton) return;
    eng::skel::Slot* smile = skeleton->findSlot("mouth");
    eng::skel::Bone* bone = skeleton->findBone("mouth");
    if (!smile || !bone) return;
    // The animation sets the smile every frame; a profile head has none, and no open mouth either.
    const bool shows = open >= kShut && smile->getAttachment() != nullptr;
    skeleton->setAttachment("mouth-open", shows ? "mouth-open" : "");
    bone->setScaleY(shows ? kLeastStretch + (1.f - kLeastStretch) * open : bone->getData().scaleY);
    skeleton->updateWorldTransform();
}
