// The house ads: which weekday level promotes which page, the once-a-day stamps, and the full-screen
// picture with its link and close button. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Math.h"

namespace eng {
class Node;
class Sprite;
class Touch;
}  // namespace eng

// One promotion.
struct TAdsRecord {
    bool atStart = false;  // shown when the exercise scene opens (true) or when the child leaves it
    std::string image;     // full-screen picture, through the search paths
    std::string link;      // web address opened by a tap on the picture
};

// Level name to its promotion; filled by the first getAdsRecord, never emptied. Two records are shared
// by the seven weekday names.
extern std::map<std::string, TAdsRecord*> g_adsMap;

// The promotion of `levelName`, or null when it has none.
TAdsRecord* getAdsRecord(const std::string& levelName);

// Today's day stamp: the local weekday numbered 1 (Sunday) to 7 (Saturday).
int getAdsDayStamp();

// Whether the record's kind of ad ("firstAdsDate" for start ads, "endAdsDate" for end ads) has not been
// shown today; when so, stamps today at once (the stamp counts the showing, not the dismissal).
bool takeAdsDayStamp(const TAdsRecord& record);

// Makes `picture` tappable: a swallowing one-by-one touch listener at the picture's scene-graph priority
// that claims a touch only when it lands on a painted pixel of the picture (content rectangle, then the
// pixel test), and then calls `callback` (if set) with the picture and the touch.
void spriteTouchListener(eng::Sprite* picture, std::function<void(eng::Sprite*, eng::Touch*)> callback);

// How a dismissed ad hands over to the scene under it. `claim` is asked first (empty: granted); when it
// answers false (the scene is leaving already) the dismissal does nothing. `go` is the level change that
// follows (empty: the ad only goes away).
struct AdsHandOver {
    std::function<bool()> claim;
    std::function<void()> go;
};

// Covers `scene` with the record's picture on opaque black (local z 1000000001), centred and shrunk to
// the screen height when taller, and placed so again when a turned screen changes the visible area
// (eng::ui::followVisibleSize); while it is up, the black layer takes every touch on the screen that
// the picture and its close button do not. A tap on the picture opens the link, calls `handOver.go` and
// removes the ad; the close button hides it in 0.3 s and then calls `handOver.go`. A picture that does
// not load shows nothing and answers false (one log line), so the caller changes level itself.
bool showHouseAd(eng::Node* scene, const eng::Size& visibleSize, const TAdsRecord& record,
                 AdsHandOver handOver);
