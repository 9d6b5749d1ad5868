// The settings keys of the grown-ups' additions (captions and the week page), beside the store's own.
#pragma once

// bool, absent reads false: show each voice line's text on the exercise scene while it plays.
inline constexpr const char* kCaptionsEnabledKey = "captionsEnabled";
// string, absent reads "": the local dates ("2027-01-04", ascending, blank-separated) of the mornings
// on which a programme was played to its end, the last kPlayedDaysKept of them.
inline constexpr const char* kPlayedDaysKey = "playedDays";
