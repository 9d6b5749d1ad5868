// Command-line parsing for the desktop host.
#include "host/HostOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace eng::host {
namespace {

// Turns argv into one HostOptions value or an error for the first argument that cannot be
// accepted. A single pass compares each argument with the known option names and pulls in the
// following argument where an option takes a value. Numbers and frame sides go through strict
// helpers that must consume the whole text, so "30s" is refused instead of being read as 30. The
// pass starts from the struct's defaults, so an option that is not given keeps its default. The
// help text is built separately and has to be kept in step by hand.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// One side of WIDTHxHEIGHT: digits only, within [64, 8192] (no sign, blank or wrap-around).
bool parseSide(std::string_view text, int& out) {
    // The length limit comes before the conversion because std::stoi throws on a number too big
    // for int; five digits reach 99999 at most. The empty check matters too, since all_of is true
    // for no characters and stoi would then throw.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoi(std::string(text));
    return out >= 64 && out <= 8192;
}

}  // namespace

// Options may come in any order, and a repeated one overrides the earlier: "--headless --windowed"
// ends as Windowed. --help only sets a flag, so a bad option after it still gives an error.
Result<HostOptions> parseHostOptions(int argc, char** argv) {
    HostOptions o;
    std::string error;  // what value() found missing
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advancing i here keeps the loop from reading the value as an option of its own. The next
        // argument is taken as it stands, even with a leading dash, which is how "--seed -5" gets
        // as far as the seed's own check.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--headless") {
            o.display = HostOptions::Display::Headless;
        } else if (arg == "--windowed") {
            o.display = HostOptions::Display::Windowed;
        } else if (arg == "--out") {
            if (!value(o.outDir)) return Error{error};
        } else if (arg == "--script") {
            if (!value(o.scriptFile)) return Error{error};
        } else if (arg == "--tour") {
            if (!value(o.tourFile)) return Error{error};
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return Error{error};
        } else if (arg == "--settings") {
            if (!value(o.settingsFile)) return Error{error};
        } else if (arg == "--resources") {
            if (!value(o.resourceRoot)) return Error{error};
        } else if (arg == "--lang") {
            if (!value(o.language)) return Error{error};
            // An explicit empty value is refused here as well, so an empty language can only mean
            // that --lang was not given.
            if (o.language != "ru" && o.language != "en") {
                return Error{"--lang needs ru or en"};
            }
        } else if (arg == "--start") {
            if (!value(o.startLevel)) return Error{error};
            // An empty startLevel means that no level was asked for, so an empty name would
            // otherwise be ignored without a word.
            if (o.startLevel.empty()) {
                return Error{"--start needs a level name"};
            }
        } else if (arg == "--trace") {
            if (!value(o.traceFile)) return Error{error};
        } else if (arg == "--seed") {
            if (!value(v)) return Error{error};
            char* end = nullptr;
            const unsigned long seed = std::strtoul(v.c_str(), &end, 10);
            // Empty text needs its own test because strtoul then stops at the terminator just as
            // it does after a good number. The minus sign is refused because strtoul accepts it
            // and wraps the result around. 4294967295 is the largest seed taken; 4294967296 is an
            // error.
            if (v.empty() || *end != '\0' || v[0] == '-' || seed > 0xFFFFFFFFul) {
                return Error{"--seed needs a whole number"};
            }
            // Assigning fills the optional, so "--seed 0" is a chosen seed and not the same as
            // giving none.
            o.seed = static_cast<unsigned>(seed);
        } else if (arg == "--seconds" || arg == "--size") {
            if (!value(v)) return Error{error};
            if (arg == "--seconds") {
                // Written so that NaN fails too.
                if (!parseNumber(v.c_str(), o.seconds) || !(o.seconds > 0.0 && o.seconds <= 86400.0)) {
                    return Error{"--seconds needs a positive number of seconds"};
                }
                // Tells an explicit "--seconds 30" from the default of 30, which a longer script
                // may extend.
                o.secondsGiven = true;
            } else {
                // Both sides are parsed into locals, so width and height are stored only as a
                // valid pair.
                int w = 0, h = 0;
                const size_t x = v.find('x');
                // The npos test must come first: npos + 1 wraps to 0, so for "640" both substr
                // calls would return the whole text and it would pass as 640x640. With "640x480x2"
                // the second side is "480x2", which fails the digits check.
                if (x == std::string::npos || !parseSide(std::string_view(v).substr(0, x), w) ||
                    !parseSide(std::string_view(v).substr(x + 1), h)) {
                    return Error{"--size needs WIDTHxHEIGHT in pixels, e.g. 1080x1920"};
                }
                o.width = w;
                o.height = h;
            }
        } else {
            // Stray words without dashes end here too, and so does "--size=640x1136", because
            // names are compared whole and a value has to be a separate argument.
            return Error{"unknown option " + arg};
        }
    }
    return o;
}

// The defaults quoted in the text (out, 30, 640x1136) are typed in by hand, so changing an
// initialiser in HostOptions means changing them here.
std::string hostUsage(const char* program) {
    return std::string("usage: ") + program +
           " [options]\n"
           "  --windowed | --headless  show a window, or run in virtual time without one\n"
           "                           (default: a window when a display can be opened and no\n"
           "                           script is given; a script in a window runs in virtual time)\n"
           "  --out DIR                headless output: trace.jsonl, audio.wav, screenshots (default out)\n"
           "  --script FILE            scripted headless session, one command per line:\n"
           "                             at SECONDS tap X Y | tap-node NAME [FX FY] | tap-area NAME |\n"
           "                             key back | background | foreground | screenshot NAME | quit\n"
           "                           tap-node taps the named node of the running scene at the\n"
           "                           fractions FX FY of its size (default 0.5 0.5, the centre);\n"
           "                           tap-area taps the centre of an actor's bounding-box area\n"
           "  --tour FILE              the scripted session to run when no display answers, with a\n"
           "                           fresh data directory OUT/tour-data (unless --data-dir is given)\n"
           "  --seconds N              length of a headless run in virtual seconds (default 30, or\n"
           "                           until the script's last command when that is later)\n"
           "  --size WxH               frame size in pixels (default 640x1136)\n"
           "  --seed N                 seed of the random numbers (default: fixed in virtual time, so\n"
           "                           every headless run is the same; from the clock otherwise)\n"
           "  --lang ru|en             the device language (default: the environment's locale)\n"
           "  --start LEVEL            show the registered level LEVEL right after launch\n"
           "  --data-dir DIR           the user's data directory (default $XDG_DATA_HOME/tovosport,\n"
           "                           else ~/.local/share/tovosport)\n"
           "  --settings FILE          the user-defaults file\n"
           "  --resources DIR          where the resource search paths start\n"
           "  --trace FILE             write the trace of observable effects to FILE\n"
           "  --verbose                every log line on the console too (always in OUT/system.log,\n"
           "                           or in a window's session $XDG_STATE_HOME/tovosport/system.log)\n"
           "  --help                   this text\n"
           "In the window: Escape is the back key, the arrow keys tilt the device, F9 sends the app to\n"
           "the background and F10 brings it back.\n";
}

}  // namespace eng::host
