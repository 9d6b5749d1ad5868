// Scripted sessions: timed taps, keys, background/foreground, screenshots and quit, in virtual time.
//
// One command per line, '#' starts a comment:
//   at 2.5 tap 320 568        a touch down and up at a design point
//   at 3 tap-node play-btn    the same at the centre of the running scene's node of that name
//   at 3 tap-node bg 0.05 0.05  ... at the fractions 0.05, 0.05 of its size (near its lower-left corner)
//   at 3 tap-node answer-btn-* tag 1   the first shown node whose name starts so and whose tag is 1
//   at 3 tap-area select-bb-3 the same at the centre of a skeleton's bounding-box area of that name
//   at 4 key back             the back key pressed and released
//   at 6 background           the app goes to the background (frames stop, sound suspends)
//   at 8 foreground           and comes back
//   at 9 screenshot selector  writes OUT/selector.png
//   at 10 monkey 7 3600 no-back-when sc-001-about
//                             an hour of random play from seed 7 (taps on what is shown, the back key
//                             unless that node is shown, trips to the background)
//   at 11 memory              one trace line with the live heap and the resident size
//   at 11 boxes               one trace line per shown named node: its box on screen in design units
//   at 12 quit                ends the session
#pragma once

#include "engine/base/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng::host {

struct ScriptCommand {
    enum class Kind {
        Tap,
        TapNode,
        TapArea,
        Key,
        Background,
        Foreground,
        Screenshot,
        Monkey,
        Memory,
        Boxes,
        Quit
    };
    double at = 0.0;
    Kind kind = Kind::Quit;
    float x = 0.f, y = 0.f;  // tap: a design point; tap-node: fractions of the node's size
    std::string argument;    // key name, screenshot name, or the node or area name (tap-node: a final '*'
                             // matches any ending)
    std::optional<int> tag;  // tap-node: only a node with this tag
    uint64_t seed = 0;       // monkey: the seed, and how long it plays (`argument`: its no-back node)
    double seconds = 0.0;
    int line = 0;
};

// The latest time a command may be at, and the longest random play: 10^7 s (about 116 days) of virtual
// time, far beyond the longest soak, and still a session that ends.
inline constexpr double kMaxScriptSeconds = 1e7;

// Parses a script's text; commands come back ordered by time (stable for equal times). A bad line gives
// an error with its line number and the reason.
Result<std::vector<ScriptCommand>> parseSessionScript(const std::string& text);

}  // namespace eng::host
