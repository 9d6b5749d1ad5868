// Splitting a number of seconds into clock parts, shared by the clock texts of StringUtils and TimeHelper.
#pragma once

struct ClockParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Rounds `seconds` to the nearest whole second (floor of seconds + 0.5) and splits it into hours,
// minutes and the remaining seconds; hours are not wrapped. A value that is not a number or does not
// fit an int logs an assertion line and is taken as 0 or clamped to the int range. Any thread.
ClockParts u_clock_parts(float seconds);
