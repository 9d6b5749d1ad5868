// A synthetic character for the skeleton benchmarks: skeleton JSON and atlas text built in memory.
#pragma once

#include <string>

namespace tovo::bench {

// An atlas of one 256x256 page ("synthetic.png") holding `regions` 16x16 regions "r0", "r1", ...
inline std::string syntheticAtlas(int regions) {
    std::string text = "page synthetic.png 256 256\n";
    for (int i = 0; i < regions; ++i) {
        text += "region r" + std::to_string(i) + " " + std::to_string((i % 16) * 16) + " " +
                std::to_string((i / 16) * 16) + " 16 16" + (i % 5 == 0 ? " rotated" : "") + "\n";
    }
    return text;
}

// `bones` bones in a binary tree (bone i hangs from bone (i - 1) / 2), one slot per bone showing region
// r<i> (the atlas needs `bones` regions), a bounding-box slot, and `animations` animations that key every
// bone's rotation with `keys` keys and its translation with `keys` / 2 keys, plus one event each.
inline std::string syntheticSkeletonJson(int bones, int animations, int keys) {
    std::string j =
        R"({"format": "tovo-skeleton", "version": 1, "size": [400, 600], "bones": [{"name": "b0"})";
    for (int i = 1; i < bones; ++i) {
        j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
             R"(", "at": [)" + std::to_string(10 + i % 7) + ", " + std::to_string(20 - i % 5) +
             R"(], "angle": )" + std::to_string((i * 37) % 90) + "}";
    }
    j += R"(], "slots": [)";
    for (int i = 0; i < bones; ++i) {
        j += std::string(i ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" +
             std::to_string(i) + R"(", "attachment": "a)" + std::to_string(i) + R"("})";
    }
    j +=
        R"(, {"name": "hit", "bone": "b0", "attachment": "hit"}], "skins": [{"name": "default", "attachments": [)";
    for (int i = 0; i < bones; ++i) {
        j += R"({"slot": "s)" + std::to_string(i) + R"(", "name": "a)" + std::to_string(i) +
             R"(", "type": "region", "region": "r)" + std::to_string(i) +
             R"(", "at": [2, 3], "angle": 10, "size": [40, 40]}, )";
    }
    j += R"({"slot": "hit", "name": "hit", "type": "box", "points": [-50, 0, 50, 0, 50, 200, -50, 200]}]}],)";
    j +=
        R"( "events": [{"name": "loop-end"}, {"name": "cue", "int": 1, "float": 0.5, "string": "voice"}], "animations": [)";
    for (int a = 0; a < animations; ++a) {
        j += std::string(a ? ", " : "") + R"({"name": "anim)" + std::to_string(a) + R"(", "bones": [)";
        for (int b = 0; b < bones; ++b) {
            j += std::string(b ? ", " : "") + R"({"bone": "b)" + std::to_string(b) + R"(", "rotate": [)";
            for (int k = 0; k < keys; ++k) {
                j += std::string(k ? ", " : "") + "[" + std::to_string(k * 0.1) + ", " +
                     std::to_string(((k * 13 + b * 7 + a) % 60) - 30.5) + "]";
            }
            j += R"(], "translate": [)";
            for (int k = 0; k < keys / 2; ++k) {
                j += std::string(k ? ", " : "") + "[" + std::to_string(k * 0.2) + ", " +
                     std::to_string(k % 3) + ".5, " + std::to_string(-(k % 4)) + ".25" +
                     (k % 4 == 3 ? R"(, "step")" : "") + "]";
            }
            j += "]}";
        }
        j += R"(], "events": [{"time": 0.5, "event": "cue"}, {"time": )" + std::to_string((keys - 1) * 0.1) +
             R"(, "event": "loop-end", "int": 3}]})";
    }
    j += "]}";
    return j;
}

}  // namespace tovo::bench
