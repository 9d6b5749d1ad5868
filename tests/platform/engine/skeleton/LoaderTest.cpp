// The atlas and skeleton JSON loaders: the fixture's contents at a scale, and refusal of malformed input.
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <string>

#include "SkeletonFixture.h"

namespace {

using namespace eng::skel;

// Checks the parsed atlas against known numbers of the fixture. The ASSERT lines guard what
// follows: a null atlas, an empty page list or a missing region would otherwise be dereferenced.
TEST(AtlasLoader, ReadsPagesAndRegions) {
    auto atlas = skeltest::heroAtlas();
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_EQ(atlas->pages[0].name, "hero.png");
    EXPECT_EQ(atlas->regions.size(), 4u);
    const AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->rotated);
    // Width and height stay those of the upright picture even though the region is stored turned;
    // only the texture coordinates show the turn.
    EXPECT_EQ(arm->width, 8);
    EXPECT_EQ(arm->height, 24);
    // A turned region covers height x width pixels of the page.
    EXPECT_FLOAT_EQ(arm->u, 16.f / 64.f);
    // The u range runs from 16 to 40 of 64 pixels, which is 24 and so the region's height, while v
    // ends at 8 of 64, its width. Swapping the two would give u2 = 24/64.
    EXPECT_FLOAT_EQ(arm->u2, 40.f / 64.f);
    EXPECT_FLOAT_EQ(arm->v2, 8.f / 64.f);
    // Looking up an unknown name is an ordinary miss that answers null.
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
}

// Feeds the parser one broken text per case and looks for a fragment of the message, so wording
// around the fragment may change freely. Where the fragment holds a line number, counting starts
// at 1 and includes the page line.
TEST(AtlasLoader, RefusesMalformedText) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The cases cover statement order, duplicates, bounds, number syntax and page paths. Bounds
    // are judged on the far edge: x 10 plus width 8 gives 18, beyond a page of 16. A zero width
    // and a negative origin get the same message, while 99999999999 fails earlier, as a number.
    const Case cases[] = {
        {"", "no page"},
        {"region a 0 0 1 1\n", "line 1: region before any page"},
        {"page p.png 16 16\nregion a 0 0 8 8\nregion a 8 8 8 8\n", "line 3: region 'a' listed twice"},
        {"page p.png 16 16\nregion a 10 0 8 8\n", "outside its page"},
        {"page p.png 16 16\nregion a 0 0 4 17 rotated\n", ""},  // turned: 17 x 4 on the page
        {"page p.png 16 16\nregion a 0 -1 4 4\n", "outside its page"},
        {"page p.png 16 16\nregion a 0 0 0 4\n", "outside its page"},
        {"page p.png 16 16\nregion a 0 0 4x 4\n", "whole numbers"},
        {"page p.png 16 16\nregion a 0 0 99999999999 4\n", "whole numbers"},
        {"page p.png 0 16\n", "page size"},
        {"page p.png 16\n", "expected 'page"},
        {"page p.png 16 16 blurry\n", "unknown filter"},
        {"page p.png 16 16\nregion a 0 0 4 4 flipped\n", "unknown flag"},
        {"page p.png 16 16\nsprite a\n", "unknown statement"},
        {"page p.png 16 16\npage p.png 8 8\n", "listed twice"},
        {"page /etc/p.png 16 16\n", "relative path"},
        {"page pics/../../p.png 16 16\n", "relative path"},
    };
    for (const Case& c : cases) {
        const eng::Result<std::shared_ptr<Atlas>> r = parseAtlas(c.text);
        // An entry without expected text is checked here on its own, because find() with an empty
        // string matches at position 0 of any message and the general check below would prove
        // nothing.
        if (*c.error == '\0') {
            // The turned region is 17 pixels wide on a 16-pixel page.
            EXPECT_FALSE(r) << c.text;
            EXPECT_NE(r.error().find("outside its page"), std::string::npos) << r.error();
            continue;
        }
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
    }
    // The accepted counterpart: comments, blank lines, CRLF endings and a filter name all pass,
    // and a region may fill its page exactly, since 0 + 16 does not exceed 16.
    EXPECT_TRUE(parseAtlas("# only a comment\r\npage p.png 16 16 nearest\r\n\r\nregion a 0 0 16 16\r\n"));
}

// Loads the character at half size, so each expected length is half of the file's, while angles,
// scale factors, colours and times must come through unchanged.
TEST(SkeletonLoader, ReadsTheFixtureAtAScale) {
    auto data = skeltest::heroData(0.5f);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->bones.size(), 3u);
    // A parent is stored as an index into the same list, here the second bone.
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones[1].y, 50.f);  // offsets scale
    EXPECT_FLOAT_EQ(data->bones[2].rotation, 90.f);
    EXPECT_FLOAT_EQ(data->bones[2].scaleX, 2.f);  // scales do not
    EXPECT_FLOAT_EQ(data->width, 50.f);

    ASSERT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->slots[1].attachmentName, "arm");
    // Colour channels are bytes divided by 255, so an alpha of 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(data->slots[1].color.a, 128.f / 255.f);
    // A slot that shows nothing at setup has an empty attachment name.
    EXPECT_EQ(data->slots[2].attachmentName, "");

    ASSERT_TRUE(data->defaultSkin);
    // Attachments are keyed by slot index together with name. The static_cast checks nothing at
    // run time, so the fixture must hold the expected kind under each key; a missing entry stays
    // null through the cast and is caught by the ASSERT.
    auto* body = static_cast<const RegionAttachment*>(data->defaultSkin->getAttachment(0, "body"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getType(), AttachmentType::Region);
    EXPECT_FLOAT_EQ(body->getWidth(), 50.f);
    auto* arm = static_cast<const RegionAttachment*>(data->defaultSkin->getAttachment(1, "arm"));
    ASSERT_TRUE(arm);
    // The atlas gives this region a height of 24, and 24 * 0.5 = 12. The turn on the page does not
    // swap the sides here either.
    EXPECT_FLOAT_EQ(arm->getHeight(), 12.f);  // the region's own size when none is given
    auto* box = static_cast<const BoundingBoxAttachment*>(data->defaultSkin->getAttachment(3, "hit-body"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getPointCount(), 4);
    // Vertices lie flat as x, y pairs, so index 0 is the first corner's x; box corners scale like
    // other lengths, -50 becoming -25.
    EXPECT_FLOAT_EQ(box->vertices[0], -25.f);
    EXPECT_NE(data->findSkin("sleepy"), nullptr);

    const Animation* idle = data->findAnimation("idle");
    ASSERT_TRUE(idle);
    // Durations are in seconds and ignore the load scale.
    EXPECT_FLOAT_EQ(idle->getDuration(), 1.f);  // its last key
    ASSERT_EQ(idle->events.size(), 2u);
    EXPECT_EQ(idle->events[0].getName(), "p-1");
    EXPECT_EQ(idle->events[0].getStringValue(), "voice");  // defaults of the event
    EXPECT_EQ(idle->events[1].getIntValue(), 3);           // overridden by the key
    EXPECT_FLOAT_EQ(idle->events[1].getFloatValue(), 0.5f);
    EXPECT_EQ(idle->events[1].getAnimationName(), "idle");
    EXPECT_FLOAT_EQ(data->findAnimation("blink")->getDuration(), 0.6f);  // declared
    const Animation* jump = data->findAnimation("jump");
    ASSERT_EQ(jump->translates.size(), 1u);
    // The curve keeps x and y side by side for each key, so index 3 is the y of the second key:
    // 100 at full size, 50 here.
    EXPECT_FLOAT_EQ(jump->translates[0].curve.values[3], 50.f);  // translations scale
}

// Each case replaces one piece of a valid document.
TEST(SkeletonLoader, RefusesMalformedDocuments) {
    // The opening of the object, ending in a comma. Neither it nor the two pieces below closes the
    // object, so a case must add the final brace itself; head + bones alone serves as the
    // truncated document.
    const std::string head = R"({"format": "tovo-skeleton", "version": 1, )";
    const std::string bones = R"("bones": [{"name": "root"}, {"name": "b", "parent": "root"}])";
    const std::string slots = R"("slots": [{"name": "s", "bone": "b"}])";
    struct Case {
        std::string json;
        const char* error;
    };
    // Parents must be listed before their children, which also rules out cycles: with b under c
    // and c under b, the first of them already fails. Number cases sit past the type's limit: 1e39
    // exceeds a float's maximum of about 3.4e38, and 3000000000 exceeds 2147483647. Box points are
    // read in pairs, so four numbers make only two points, and five cannot be paired.
    const Case cases[] = {
        {head + bones, "not valid JSON"},  // truncated
        {"[1, 2]", "expected an object"},
        {R"({"format": "other", "version": 1})", "not a skeleton file"},
        {R"({"format": "tovo-skeleton", "version": 2, "bones": [{"name": "r"}]})", "unsupported version"},
        {R"({"format": "tovo-skeleton", "version": "1"})", "version"},
        {head + R"("bones": []})", "at least one bone"},
        {head + R"("bones": {"name": "root"}})", "bones: expected an array"},
        {head + R"("bones": [{"name": 7}]})", "bones[0].name: expected a string"},
        {head + R"("bones": [{"name": ""}]})", "empty name"},
        {head + R"("bones": [{"name": "root", "parent": "x"}]})", "the first bone is the root"},
        {head + R"("bones": [{"name": "root"}, {"name": "b"}]})", "needs a parent"},
        {head + R"("bones": [{"name": "root"}, {"name": "b", "parent": "c"}, {"name": "c", "parent": "b"}]})",
         "bones[1].parent: unknown bone 'c'"},
        {head + R"("bones": [{"name": "root"}, {"name": "b", "parent": "b"}]})", "its own parent"},
        {head + R"("bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "listed twice"},
        {head + R"("bones": [{"name": "root", "at": [1]}]})", "bones[0].at: expected [number, number]"},
        {head + R"("bones": [{"name": "root", "at": [1, "2"]}]})", "expected a number"},
        {head + R"("bones": [{"name": "root", "angle": 1e39}]})", "out of range"},
        {head + bones + R"(, "slots": [{"name": "s", "bone": "z"}]})", "slots[0].bone: unknown bone 'z'"},
        {head + bones + R"(, "slots": [{"name": "s", "bone": "b", "color": "12345"}]})", "rrggbbaa"},
        {head + bones + R"(, "slots": [{"name": "s", "bone": "b", "color": "ggffffff"}]})", "hexadecimal"},
        {head + bones + R"(, "slots": [{"name": "s", "bone": "b", "attachment": "a"}]})", "default skin"},
        {head + bones + "," + slots +
             R"(, "skins": [{"name": "default", "attachments": [{"slot": "q", "name": "a", "type": "box"}]}]})",
         "unknown slot 'q'"},
        {head + bones + "," + slots +
             R"(, "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "a", "type": "region"}]}]})",
         "unknown atlas region 'a'"},
        {head + bones + "," + slots +
             R"(, "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "a", "type": "mesh"}]}]})",
         "unknown attachment type"},
        {head + bones + "," + slots +
             R"(, "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "a", "type": "box", "points": [0, 0, 1, 1]}]}]})",
         "at least three points"},
        {head + bones + "," + slots +
             R"(, "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "a", "type": "box", "points": [0, 0, 1, 1, 2]}]}]})",
         "at least three points"},
        {head + bones + R"(, "events": [{"name": "e", "int": 3000000000}]})",
         "events[0].int: integer out of range"},
        {head + bones + R"(, "events": [{"name": "e", "int": 1.5}]})", "expected an integer"},
        {head + bones + R"(, "animations": [{"name": "a", "bones": [{"bone": "q", "rotate": [[0, 1]]}]}]})",
         "animations[0].bones[0].bone: unknown bone 'q'"},
        {head + bones + R"(, "animations": [{"name": "a", "bones": [{"bone": "b", "rotate": []}]}]})",
         "at least one key"},
        {head + bones +
             R"(, "animations": [{"name": "a", "bones": [{"bone": "b", "rotate": [[1, 1], [0.5, 2]]}]}]})",
         "rotate[1]: key times must not decrease"},
        {head + bones + R"(, "animations": [{"name": "a", "bones": [{"bone": "b", "rotate": [[-1, 1]]}]}]})",
         "negative key time"},
        {head + bones +
             R"(, "animations": [{"name": "a", "bones": [{"bone": "b", "translate": [[0, 1]]}]}]})",
         "expected [time, x, y]"},
        {head + bones +
             R"(, "animations": [{"name": "a", "bones": [{"bone": "b", "rotate": [[0, 1, "hold"]]}]}]})",
         "only be \"step\""},
        {head + bones + R"(, "animations": [{"name": "a", "events": [{"time": 0, "event": "nope"}]}]})",
         "unknown event 'nope'"},
        {head + bones + "," + slots +
             R"(, "animations": [{"name": "a", "slots": [{"slot": "s", "attachment": [[0, "x"]]}]}]})",
         "no attachment 'x'"},
        {head + bones +
             R"(, "animations": [{"name": "a", "duration": 0.5, "bones": [{"bone": "b", "rotate": [[1, 1]]}]}]})",
         "shorter than"},
        {head + bones + R"(, "animations": [{"name": "a"}, {"name": "a"}]})", "animation 'a' listed twice"},
    };
    for (const Case& c : cases) {
        // The atlas is valid and the scale is 1, so a refusal can only come from the JSON.
        // Messages are matched by fragment, some including the path to the offending element.
        const eng::Result<std::shared_ptr<SkeletonData>> r = parseSkeletonJson(c.json, skeltest::heroAtlas(), 1.f);
        EXPECT_FALSE(r) << c.json;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.json << "\n -> " << r.error();
    }
    // Bones alone make a complete document, and a null atlas is accepted while no region
    // attachment needs one.
    EXPECT_TRUE(parseSkeletonJson(head + bones + "}", nullptr, 1.f));
    // The same document is refused at scale 0, so the scale is validated as well as the text.
    EXPECT_FALSE(parseSkeletonJson(head + bones + "}", nullptr, 0.f));
}

// Cuts the fixture at lengths 0, 7, 14 and so on, below its full size, and expects an error from
// each prefix. Each cut must lose part of the document itself: a prefix lacking only trailing
// whitespace would still be complete JSON.
TEST(SkeletonLoader, SurvivesEveryTruncationOfTheFixture) {
    const std::string json = skeltest::readFixture("spine/hero.json");
    auto atlas = skeltest::heroAtlas();
    for (size_t n = 0; n < json.size(); n += 7) {
        // The view points into the whole string, so the byte after its end is more JSON and not a
        // terminator. The parser has to go by the length it is given.
        EXPECT_FALSE(parseSkeletonJson(std::string_view(json.data(), n), atlas, 1.f)) << n;
    }
}

}  // namespace
