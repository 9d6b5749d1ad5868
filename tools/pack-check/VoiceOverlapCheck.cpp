// One voice at a time: every moment of the seven programmes, in both languages, at which two voice lines
// would sound at once, worked out from the programme table, the characters' cue events (the exercise
// scene's cue rule, loop by loop) and the lines' own lengths; and every closing line fitting its step.
#include "PackCheck.h"

#include "Classes/GameProfile.h"
#include "Classes/SportLevelDesc.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "hss/VorbisDecoder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovo::packcheck {
namespace {

constexpr const char* kLanguages[] = {"ru", "en"};
constexpr const char* kLoopEnd = "loop-end";
// The exercise scene's rules: events with a float up to 0.01 are voice cues, and a line starts only while
// the countdown's seconds left (one more than remain, once the step is under way) are above 2.5.
constexpr float kVoiceCueMaxFloat = 0.01f;
constexpr double kVoiceSecondsLeft = 2.5;
constexpr double kFirstSecondMark = 0.01;
// Events and step changes land on 1/30-s frames: two lines must lie at least this far apart.
constexpr double kGap = 0.1;
// A closing line ends this much before its step, so the selector's start sound never covers it.
constexpr double kClosingRoom = 1.0;

struct Spoken {
    double start = 0.0;
    double end = 0.0;
    std::string line;
    size_t step = 0;
};

// Lengths of the voice lines of one language folder, decoded once (0 when a line is missing: the sound
// check names it).
class LineLengths {
public:
    explicit LineLengths(std::string language) : m_language(std::move(language)) {}

    double of(const std::string& line) {
        const auto found = m_seconds.find(line);
        if (found != m_seconds.end()) return found->second;
        const std::string bytes =
            eng::FileUtils::getInstance()->getDataFromFile("res/sounds/" + m_language + "/" + line + ".ogg");
        double seconds = 0.0;
        if (!bytes.empty()) {
            auto decoder =
                hss::VorbisDecoder::open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            if (decoder) seconds = (*decoder)->duration();
        }
        return m_seconds[line] = seconds;
    }

private:
    std::string m_language;
    std::map<std::string, double> m_seconds;
};

bool speaks(double at, double stepSeconds) {
    const double left = stepSeconds - at + (at > kFirstSecondMark ? 1.0 : 0.0);
    return left > kVoiceSecondsLeft;
}

// Every line one step can start, at its time into the step: the step's own line, then the cue events of
// the looping animation as the exercise scene counts them (the random lines at their longest).
void stepLines(const ActionDesc& step, const eng::skel::Animation* animation, const SportLevelDesc& programme,
               double randomSeconds, LineLengths& lengths, double stepStart, size_t index,
               std::vector<Spoken>& spoken) {
    if (!step.voice.empty())
        spoken.push_back({stepStart, stepStart + lengths.of(step.voice), step.voice, index});
    if (animation == nullptr || animation->getDuration() <= 0.f) return;
    const double loop = animation->getDuration();
    int loopCount = 0, cuePeriod = 4;
    for (int n = 0; n * loop < step.duration; ++n) {
        for (const eng::skel::SkeletonEvent& event : animation->events) {
            const double at = n * loop + event.getTime();
            if (at >= step.duration) break;
            if (event.getName() == kLoopEnd) {
                ++loopCount;
                if (event.getIntValue() != 0) cuePeriod = event.getIntValue();
            }
            if (!speaks(at, step.duration)) continue;
            if (event.getFloatValue() <= kVoiceCueMaxFloat) {
                if (cuePeriod != 0 && loopCount % cuePeriod + 1 == event.getIntValue())
                    spoken.push_back({stepStart + at, stepStart + at + lengths.of(event.getName()),
                                      event.getName(), index});
            } else if (loopCount == event.getIntValue() && programme.randomLineCount > 0) {
                spoken.push_back({stepStart + at, stepStart + at + randomSeconds,
                                  programme.randomLinePrefix + "*", index});
            }
        }
    }
}

std::string describe(const Spoken& s) {
    char text[128];
    std::snprintf(text, sizeof text, "'%s' (step %zu, %.2f-%.2f s)", s.line.c_str(), s.step + 1, s.start,
                  s.end);
    return text;
}

void checkProgramme(const std::string& level, const SportLevelDesc& programme,
                    const eng::skel::SkeletonData& data, Report& report) {
    for (const char* language : kLanguages) {
        LineLengths lengths(language);
        double randomSeconds = 0.0;  // the longest random line stands for the one drawn
        for (int k = 1; k <= programme.randomLineCount; ++k)
            randomSeconds =
                std::max(randomSeconds, lengths.of(programme.randomLinePrefix + std::to_string(k)));
        std::vector<Spoken> spoken;
        double stepStart = 0.0;
        for (size_t i = 0; i < programme.actions.size(); ++i) {
            const ActionDesc& step = programme.actions[i];
            stepLines(step, data.findAnimation(step.animation), programme, randomSeconds, lengths, stepStart,
                      i, spoken);
            stepStart += step.duration;
        }
        const std::string where = level + " (" + language + ")";
        report.checked();
        std::stable_sort(spoken.begin(), spoken.end(),
                         [](const Spoken& a, const Spoken& b) { return a.start < b.start; });
        const Spoken* open = nullptr;  // the line that ends last among those started so far
        for (const Spoken& line : spoken) {
            if (open != nullptr && line.start < open->end + kGap)
                report.fail(where, "voice over voice: " + describe(*open) + " and " + describe(line));
            if (open == nullptr || line.end > open->end) open = &line;
        }
        const ActionDesc& last = programme.actions.back();
        if (!last.voice.empty() && lengths.of(last.voice) > last.duration - kClosingRoom) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "the closing line '%s' lasts %.2f s, more than its %.0f-s step less %.0f s",
                          last.voice.c_str(), lengths.of(last.voice), last.duration, kClosingRoom);
            report.fail(where, text);
        }
    }
}

}  // namespace

void checkVoiceOverlap(Report& report) {
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [level, programme] : programmes) {
        const eng::Result<eng::skel::SkeletonFiles> files = eng::skel::loadSkeletonFiles(
            "spine/" + programme->skeleton + ".json", "spine/" + programme->skeleton + ".atlas",
            GameProfile::kSkeletonScale);
        if (!files || !files->data) continue;  // the skeleton check names it
        checkProgramme(level, *programme, *files->data, report);
    }
    deleteSportLevelDescs(programmes);
}

}  // namespace tovo::packcheck
