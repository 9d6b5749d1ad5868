"""The sound names the game plays, so that the sources can be checked against them before anything is built."""

# Voice lines by day prefix, as the selector preloads them and the programmes play them: "a:b" is the
# range a..b, "x-a:b" the numbered cue lines x-a..x-b.
_VOICE_SERIES = {
    "p": "1:12 13-1:4 14-1:4 o-1:13",  # Monday
    "vt": "1:11 12-1:6 13 14-1:4 o-1:12",  # Tuesday
    "sr": "1:12 13-1:4 14-1:6 o-1:14",  # Wednesday
    "ch": "1:10 12-1:4 13 14-1:6 o-1:11",  # Thursday
    "pt": "1:10 11-1:4 12-1:6 13 o-1:15",  # Friday
    "su": "1:11 12-1:4 13-1:6 o-1:9",  # Saturday
    "vo": "1:10 11-1:6 12-1:4 o-1:9",  # Sunday
}
# Names of the preload list outside the day series that are sounds in the language folders.
_VOICE_OTHERS = ("finish", "startgame")

EFFECTS = ("other/click", "fx-button", "logo", "startgame") + tuple(
    f"other/sc-other-flower-{i}" for i in range(1, 9))

THEMES = ("monday_theme", "thuesday_theme", "wednesday_theme", "thursday_theme", "friday_theme",
          "saturday_theme", "sunday_theme")

LANGUAGES = ("ru", "en")


def _expand(item):
    """"13-1:4" -> 13-1 .. 13-4; "1:3" -> 1 .. 3; "13" -> 13."""
    head, dash, numbers = item.rpartition("-")
    if ":" not in numbers:
        return [item]
    first, last = (int(n) for n in numbers.split(":"))
    return [f"{head}{dash}{n}" for n in range(first, last + 1)]


def voice_names():
    """Every voice line name (without language folder), in no particular order."""
    names = list(_VOICE_OTHERS)
    for prefix, series in _VOICE_SERIES.items():
        for item in series.split():
            names += [f"{prefix}-{n}" for n in _expand(item)]
    return names
