// The skeleton stage run on a copy of the sources: an unchanged state redoes nothing, one changed source
// redoes only what it feeds, and a bad source stops the stage with one line naming the file and the fault
// while the previous pack stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tovo::test::TempDir;

// What one run of the stage left behind. The status starts at -1, so a result that was never
// filled in does not look like success.
struct StageRun {
    int status = -1;
    std::string out;
    std::string err;
};

class SkeletonGenerator : public ::testing::Test {
public:
    // Each test gets its own copy of the sources to edit and break, and the first build gives it a
    // complete, current pack. The tests' counts of rebuilt skeletons and their comparisons with
    // the earlier pack start from that state.
    void SetUp() override {
        fs::copy(tovo::test::sourceDir() / "resources", m_dir.path() / "resources", fs::copy_options::recursive);
        const StageRun first = run();
        ASSERT_EQ(first.status, 0) << first.err;
    }

    // The stage over the copy, its output into the files NAME and NAME-err.
    tovo::test::ProcessSpec stage(const std::string& name, std::vector<std::string> env = {}) const {
        // The script itself runs from the source tree; only the resources and the pack are the
        // copy's. The output files take their names from `name`, so two stages running at once
        // need different names.
        return {{TOVO_PYTHON3, (tovo::test::sourceDir() / "tools/skeletons/build.py").string(), "--pack",
                 pack().string(), "--resources", res().string(), "--names-from", TOVO_PACK_CHECK},
                std::move(env),
                m_dir.file(name),
                m_dir.file(name + "-err")};
    }
    // Runs the stage over the copy with `env` over the environment (e.g. "PATH=/nonexistent").
    StageRun run(const std::string& env = "") const {
        // Waits for the stage to end, then reads its output. Each call writes to the same two
        // files, so the results are copied into the StageRun before another run can replace them.
        // An empty `env` adds no entry.
        StageRun r;
        r.status =
            tovo::test::runProcess(stage("out", env.empty() ? std::vector<std::string>{} : std::vector{env}));
        r.out = TempDir::read(m_dir.file("out"));
        r.err = TempDir::read(m_dir.file("out-err"));
        return r;
    }
    fs::path res() const { return m_dir.path() / "resources"; }
    fs::path pack() const { return m_dir.path() / "pack"; }
    std::string spine(const std::string& file) const { return TempDir::read((pack() / "res/spine" / file).string()); }
    void edit(const std::string& file, const std::function<void(std::string&)>& change) const {
        std::string text = TempDir::read((res() / file).string());
        change(text);
        // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
        // statement, so the file is complete before a later run reads it.
        std::ofstream((res() / file).string(), std::ios::binary | std::ios::trunc) << text;
    }
    // Changes the first match only. The ASSERT leaves just this function: when `from` is absent
    // the failure is recorded, the text stays unchanged and the calling test goes on.
    static void replace(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    TempDir m_dir;
};

TEST_F(SkeletonGenerator, RebuildsOnlyWhatAChangedSourceFeeds) {
    // Nothing has changed since the build in SetUp, so all 11 skeletons must count as current.
    EXPECT_NE(run().out.find("0 of 11 rebuilt"), std::string::npos);
    const std::string cat = spine("01-cat.json");
    // The edit touches only a comment, yet the file's content differs, and that alone must cause a
    // rebuild of the one skeleton it feeds. The character's 01-cat.json is not that skeleton and
    // has to stay the same.
    edit("skeletons/cat.json", [](std::string& t) { replace(t, "\"comment\": \"", "\"comment\": \"Edited. "); });
    const StageRun changed = run();
    EXPECT_NE(changed.out.find("1 of 11 rebuilt"), std::string::npos) << changed.out;
    EXPECT_EQ(spine("01-cat.json"), cat);
    EXPECT_FALSE(fs::exists(pack() / ".staging" / "skeletons")) << "staging left behind";
}

TEST_F(SkeletonGenerator, ADeletedSourceTakesItsSkeletonAlong) {
    // The description and the folder of the same name both go, so nothing of this skeleton is left
    // in the sources.
    fs::remove(res() / "skeletons/tiger.json");
    fs::remove_all(res() / "skeletons/tiger");
    const StageRun r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("removed spine/tiger.json"), std::string::npos) << r.out;
    for (const char* ext : {".json", ".atlas", ".png"}) EXPECT_FALSE(fs::exists(pack() / "res/spine" / (std::string("tiger") + ext)));
    EXPECT_TRUE(fs::exists(pack() / "res/spine/cat.json"));
    // The total falls from 11 to 10 and nothing is rebuilt: the run that removed the skeleton also
    // left the others recorded as current.
    EXPECT_NE(run().out.find("0 of 10 rebuilt"), std::string::npos);
}

TEST_F(SkeletonGenerator, TwoBuildsAtOnceTakeTurnsOnTheSamePack) {
    // Without a pack both stages find all the work still to do, so the result depends on how they
    // share it.
    fs::remove_all(pack());
    // Both are started before either is waited for; waiting in between would run them one after
    // the other and never bring them together on the pack. Their output is read only once both
    // have ended.
    const int first = tovo::test::spawnProcess(stage("a")), second = tovo::test::spawnProcess(stage("b"));
    ASSERT_EQ(tovo::test::waitProcess(first), 0) << TempDir::read(m_dir.file("a-err"));
    ASSERT_EQ(tovo::test::waitProcess(second), 0) << TempDir::read(m_dir.file("b-err"));
    const std::string a = TempDir::read(m_dir.file("a")), b = TempDir::read(m_dir.file("b"));
    // One built everything; the other waited for the lock and found it all current.
    EXPECT_TRUE((a.find("11 of 11") != std::string::npos && b.find("0 of 11") != std::string::npos) ||
                (b.find("11 of 11") != std::string::npos && a.find("0 of 11") != std::string::npos))
        << a << b;
    EXPECT_NE(spine("01-cat.json").find("\"cat-00-idle\""), std::string::npos);
}

TEST_F(SkeletonGenerator, BadSourceStopsWithOneLineAndKeepsThePreviousPack) {
    // Replaces `from` by `to` in programme.json, which the stage checks against the game's own list.
    const auto inProgramme = [](std::string from, std::string to) {
        // Captures the two strings by value, because the function it returns is called long after
        // inProgramme has ended. The inner lambda can use references, as edit() calls it at once.
        return [from, to](SkeletonGenerator& g) {
            g.edit("animations/programme.json", [&](std::string& t) { replace(t, from, to); });
        };
    };
    // Each case breaks one thing in the fresh copy or, through `env`, in the environment.
    // `expected` is matched as a part of the error line, so it names the file and the fault but
    // need not give the whole text.
    const struct {
        const char* what;
        std::function<void(SkeletonGenerator&)> breakIt;
        std::string env;
        std::string expected;  // in the one line on stderr
    } cases[] = {
        {"unparsable motion",
         [](SkeletonGenerator& g) { g.edit("animations/jump.json", [](std::string& t) { t = "{\"duration\": 1,"; }); },
         "", "jump.json: line 1 column"},
        {"bone not in the rig",
         [](SkeletonGenerator& g) {
             g.edit("animations/jump.json", [](std::string& t) { replace(t, "\"leg-upper-l\": {\"rotate\"", "\"leg-upper-x\": {\"rotate\""); });
         },
         "", "jump.json: bones.leg-upper-x: no bone 'leg-upper-x' in the rig"},
        {"loop that jumps",
         [](SkeletonGenerator& g) {
             // The last key now ends in 9 instead of 0 and no longer matches the first, so the
             // head would jump each time the loop starts over.
             g.edit("animations/idle.json", [](std::string& t) { replace(t, "[3, 0, 0]]", "[3, 0, 9]]"); });
         },
         "", "idle.json: bones.head.translate: first and last keys differ"},
        {"missing part drawing",
         [](SkeletonGenerator& g) { fs::remove(g.res() / "characters/fox/tail.svg"); },
         "", "fox/tail.svg: part file is missing"},
        {"name that would leave the pack",
         [](SkeletonGenerator& g) {
             g.edit("characters/characters.json", [](std::string& t) { replace(t, "\"01-cat\":", "\"../01-cat\":"); });
         },
         "", "characters.json: skeleton: '../01-cat' is not a plain name"},
        {"detail above the full picture",
         [](SkeletonGenerator& g) {
             g.edit("skeletons/bootscreen.json", [](std::string& t) { replace(t, "\"detail\": 0.5", "\"detail\": 2"); });
         },
         "", "bootscreen.json: slot 'sun': detail must be a number above 0 and at most 1"},
        {"an animation the game plays left out", inProgramme("\"cat-08-run\"", "\"cat-08-running\""), "",
         "programme.json: characters.01-cat: no cat-08-run, which the game plays"},
        {"a cue that is no voice line of the game", inProgramme("\"p-13-4\"", "\"p-13-5\""), "",
         "programme.json: characters.01-cat.cat-05-squats: the cue p-13-5 is not a voice line the game has"},
        {"missing tool", [](SkeletonGenerator&) {}, "PATH=/nonexistent", "rsvg-convert: tool not installed"},
    };
    // Read once, from the pack SetUp built. All cases compare with these texts, so damage done by
    // one failed run would also show in the cases after it.
    const std::string fox = spine("03-fox.json");
    const std::string cat = spine("01-cat.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the sources back so that each case holds only its own fault. The old folder has to
        // go first, as a copy with only the recursive option fails on files that already exist.
        fs::remove_all(res());
        fs::copy(tovo::test::sourceDir() / "resources", res(), fs::copy_options::recursive);
        c.breakIt(*this);
        const StageRun r = run(c.env);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // Exactly one line end means one finished message, with no stack trace or second complaint
        // around it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(spine("03-fox.json"), fox);
        EXPECT_EQ(spine("01-cat.json"), cat);
        // A run that fails has to clear its staging folder just as a successful one does.
        EXPECT_FALSE(fs::exists(pack() / ".staging" / "skeletons")) << "staging left behind";
    }
}

}  // namespace
