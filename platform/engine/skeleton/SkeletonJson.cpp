// Skeleton JSON loader over the simdjson DOM: validates every field and reference while building the data.
#include "engine/skeleton/SkeletonJson.h"

#include "engine/skeleton/Animation.h"

#include "engine/base/JsonReader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace eng::skel {

namespace {

using json::Element;
using json::Object;
using json::Path;
using Where = json::Path;

// Builds a SkeletonData from JSON text in one ordered walk over a parsed DOM. load checks the
// scale, parses, then runs the section readers from header to animations, because later sections
// resolve names through the maps and data that earlier ones filled. A reader that meets bad input
// records a message with its JSON path in the shared m_in and returns false, which travels up to
// load and becomes the Error. Names are looked up as views into the parser's storage, while the
// finished data refers to other items by index or pointer.
constexpr std::string_view kFormatName = "tovo-skeleton";
constexpr int64_t kFormatVersion = 1;
// Sizes the items array in readCurve, which needs N + 2 places: 4 is just enough for N = 2, and a
// curve with N = 3 would need 5.
constexpr size_t kMaxValuesPerKey = 4;  // time, up to two values, the "step" flag

const Where& kDocument = json::kDocument;

// Builds one skeleton data; the first failure stops it and keeps its message. Members this loader does not
// describe are ignored (the format allows them), so only the typed reads of the JSON reader are used.
class Loader {
public:
    // Takes the scale unchecked; load refuses a bad one before it reads anything.
    Loader(std::shared_ptr<const Atlas> atlas, float scale) : m_atlas(std::move(atlas)), m_scale(scale) {}

    // Meant for one call per Loader: nothing clears the name maps, and their keys would point into
    // parser storage that a second parse reuses.
    Result<std::shared_ptr<SkeletonData>> load(std::string_view json);

private:
    // ---- Field helpers (each answers false after recording a message) ------------------------------
    bool fail(const Where& where, const std::string& what) { return m_in.fail(where, what); }

    // The limits are those of a finite float, so a valid JSON double such as 1e300 lies outside
    // the accepted range instead of turning into infinity.
    bool number(Element e, const Where& where, float& out) { return m_in.number(e, where, -FLT_MAX, FLT_MAX, out); }

    // An absent key counts as success and leaves `out` alone, so callers put the default there
    // first. The other optional helpers follow the same rule.
    bool optionalNumber(Object obj, std::string_view key, const Where& where, float& out) {
        return m_in.optional(obj, key, where, [&](Element e, const Where& at) { return number(e, at, out); });
    }

    bool optionalInt(Object obj, std::string_view key, const Where& where, int& out) {
        return m_in.optional(obj, key, where, [&](Element e, const Where& at) { return m_in.integer(e, at, out); });
    }

    bool string(Element e, const Where& where, std::string_view& out) { return m_in.string(e, where, out); }

    bool optionalString(Object obj, std::string_view key, const Where& where, std::string_view& out) {
        return m_in.optional(obj, key, where, [&](Element e, const Where& at) { return string(e, at, out); });
    }

    bool requiredString(Object obj, std::string_view key, const Where& where, std::string_view& out) {
        Element e;
        return m_in.required(obj, key, where, e) && string(e, where / key, out);
    }

    // Refusing empty names here lets an empty view mean "not given" elsewhere, as with a bone's
    // parent or a slot's attachment.
    bool name(Object obj, std::string_view key, const Where& where, std::string_view& out) {
        if (!requiredString(obj, key, where, out)) return false;
        if (out.empty()) return fail(where / key, "empty name");
        return true;
    }

    // A pair of numbers [a, b].
    bool optionalPair(Object obj, std::string_view key, const Where& where, float& a, float& b) {
        return m_in.optional(obj, key, where, [&](Element e, const Where& at) {
            json::Array items;
            // The size must be known to be 2 before the numbers are read, since `v` has room for
            // two.
            if (e.get_array().get(items) != simdjson::SUCCESS || items.size() != 2)
                return fail(at, "expected [number, number]");
            float v[2];
            // Both numbers go through `v`, so a pair with a bad second item does not leave `a`
            // changed and `b` not.
            if (!m_in.numbers(e, at, 2, -FLT_MAX, FLT_MAX, v)) return false;
            a = v[0];
            b = v[1];
            return true;
        });
    }

    bool optionalColor(Object obj, const Where& where, Color4F& out) {
        return m_in.optional(obj, "color", where, [&](Element e, const Where& at) { return m_in.hexColor(e, at, out); });
    }

    // The return value tells about errors and `present` about the key: an absent array gives true
    // with `present` false, an empty one gives true with `present` true. `present` is reset on
    // entry, so a caller may reuse one flag for several keys.
    bool arrayMember(Object obj, std::string_view key, const Where& where, json::Array& out, bool& present) {
        present = false;
        return m_in.optional(obj, key, where, [&](Element e, const Where& at) {
            present = true;
            return m_in.array(e, at, out);
        });
    }

    bool objectOf(Element e, const Where& where, Object& out) { return m_in.object(e, where, out); }

    // ---- Sections ---------------------------------------------------------------------------------
    bool readHeader(Object root);
    bool readBones(Object root);
    bool readSlots(Object root);
    bool readSkins(Object root);
    bool readAttachment(Object obj, const Where& where, Skin& skin);
    bool readEvents(Object root);
    bool readAnimations(Object root);
    bool readAnimation(Object obj, const Where& where, Animation& anim);
    template <int N>
    bool readCurve(json::Array keys, const Where& where, float scale, KeyCurve<N>& curve, float& lastTime);
    // The bone timeline `key` of a bone's entry, when present: its keys' values are multiplied by `scale`.
    template <class Timeline>
    bool readBoneTimeline(Object bone, std::string_view key, const Where& where, int boneIndex, float scale,
                          std::vector<Timeline>& out, float& lastTime);
    bool readAttachmentKeys(json::Array keys, const Where& where, int slot, AttachmentTimeline& tl,
                            float& lastTime);
    bool readEventKeys(json::Array keys, const Where& where, Animation& anim, float& lastTime);
    bool keyTime(Element e, const Where& where, float previous, float& out);
    // True when at least one skin read so far has this attachment for the slot.
    bool attachmentExists(int slot, std::string_view name) const;

    // Also handed to the data in load, because region attachments are built from regions that
    // belong to this atlas.
    std::shared_ptr<const Atlas> m_atlas;
    // Applied to positions and sizes, not to angles or scale factors.
    float m_scale;
    // Keeps the failure message that load returns, so all reads that can fail report through this
    // one reader.
    json::Reader m_in;
    std::shared_ptr<SkeletonData> m_data;
    // The value is the bone's position in m_data->bones. The keys here and in the two maps below
    // view the parser's strings, so they hold until this thread parses again.
    std::unordered_map<std::string_view, int> m_boneIndex;
    std::unordered_map<std::string_view, int> m_slotIndex;
    // Points at objects owned through unique_ptr in m_data->events, so growth of that vector does
    // not move them.
    std::unordered_map<std::string_view, const EventData*> m_eventByName;
};

Result<std::shared_ptr<SkeletonData>> Loader::load(std::string_view json) {
    // The isfinite test is needed for NaN as well as infinity, since NaN <= 0 is false and would
    // slip past the second test.
    if (!std::isfinite(m_scale) || m_scale <= 0.f) return Error{"scale must be a positive number"};
    // One parser per thread keeps its buffers between loads.
    thread_local simdjson::dom::parser parser;
    Element rootElement;
    // The last argument lets simdjson copy the text into a padded buffer of its own when needed,
    // so the caller's view needs no padding behind it.
    if (auto err = parser.parse(json.data(), json.size(), true).get(rootElement); err != simdjson::SUCCESS) {
        return Error{std::string("not valid JSON (") + simdjson::error_message(err) + ")"};
    }
    Object root;
    if (!objectOf(rootElement, kDocument, root)) return Error{m_in.error()};
    m_data = std::make_shared<SkeletonData>();
    m_data->atlas = m_atlas;
    // The order matters: slots need bone indices, attachments need slot indices, and animations
    // need bones, slots, skins and events. The && chain stops at the first failure, so the error
    // kept is that of the earliest bad section.
    if (readHeader(root) && readBones(root) && readSlots(root) && readSkins(root) && readEvents(root) &&
        readAnimations(root)) {
        // The explicit move is needed because m_data is a member, which a plain return would copy;
        // the caller ends up with the sole reference.
        return std::move(m_data);
    }
    return Error{m_in.error()};
}

// Checks format and version before any section is read, so a foreign or newer file fails with that
// message and not with one about some field.
bool Loader::readHeader(Object root) {
    std::string_view format;
    if (!requiredString(root, "format", kDocument, format)) return false;
    if (format != kFormatName)
        return fail(kDocument / "format", "not a skeleton file (expected \"tovo-skeleton\")");
    Element versionElement;
    int64_t version = 0;
    // Read directly so that a missing version and one of the wrong type share one message. The DOM
    // keeps 1.0 as a double, so get_int64 refuses it, while 1 passes.
    if (root["version"].get(versionElement) != simdjson::SUCCESS ||
        versionElement.get_int64().get(version) != simdjson::SUCCESS) {
        return fail(kDocument / "version", "missing or not a whole number");
    }
    if (version != kFormatVersion)
        return fail(kDocument / "version", "unsupported version " + std::to_string(version));
    // A file without "size" gets a width and height of 0.
    float w = 0.f, h = 0.f;
    if (!optionalPair(root, "size", kDocument, w, h)) return false;
    m_data->width = w * m_scale;
    m_data->height = h * m_scale;
    return true;
}

// Fills m_data->bones in file order, with each parent ahead of its children, and m_boneIndex for
// the later sections. Position, index field and map value of a bone are the same number.
bool Loader::readBones(Object root) {
    json::Array bones;
    bool present = false;
    if (!arrayMember(root, "bones", kDocument, bones, present)) return false;
    if (!present || bones.size() == 0) return fail(kDocument / "bones", "a skeleton needs at least one bone");
    m_data->bones.reserve(bones.size());
    size_t i = 0;
    const Where sectionAt = kDocument / "bones";
    for (Element e : bones) {
        const Where where = sectionAt[i];
        Object obj;
        std::string_view boneName, parentName;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, boneName)) return false;
        if (!optionalString(obj, "parent", where, parentName)) return false;
        BoneData bone;
        bone.name = std::string(boneName);
        bone.index = static_cast<int>(i);
        // The first entry is the root, and its parent field keeps the default of BoneData. An
        // empty "parent" string counts as none, here and for the other bones.
        if (i == 0) {
            if (!parentName.empty())
                return fail(where / "parent", "the first bone is the root and has no parent");
        } else {
            if (parentName.empty()) return fail(where, "every bone but the first needs a parent");
            // The bone's own name is added further down, after this lookup, so a parent found here
            // has a smaller index. With bones root, arm, hand, the hand (2) with parent "arm" gets
            // 1. This also rules out cycles, and code may walk the bones front to back.
            auto it = m_boneIndex.find(parentName);
            if (it == m_boneIndex.end()) {
                // A self reference fails the lookup like an unknown name does; it just gets a
                // clearer message.
                return fail(where / "parent", parentName == boneName
                                                  ? "a bone cannot be its own parent"
                                                  : "unknown bone '" + std::string(parentName) +
                                                        "' (parents must be listed before their children)");
            }
            bone.parent = it->second;
        }
        if (!optionalPair(obj, "at", where, bone.x, bone.y) ||
            !optionalNumber(obj, "angle", where, bone.rotation) ||
            !optionalPair(obj, "scale", where, bone.scaleX, bone.scaleY)) {
            return false;
        }
        // Scaled after reading, so a default and a given value are treated alike: "at" [10, 20]
        // with scale 0.5 gives 5 and 10. The angle and the scale factors have no length in them
        // and stay as read.
        bone.x *= m_scale;
        bone.y *= m_scale;
        // The key is the parser's view and not bone.name, because bone is moved into the vector
        // below and a view of its string could dangle. emplace leaves an existing entry as it is,
        // and its false result marks the duplicate.
        if (!m_boneIndex.emplace(boneName, bone.index).second)
            return fail(where / "name", "bone '" + bone.name + "' listed twice");
        m_data->bones.push_back(std::move(bone));
        ++i;
    }
    return true;
}

// Slots are optional. File order sets their index, which attachments and timelines later use to
// refer to them.
bool Loader::readSlots(Object root) {
    json::Array slots;
    bool present = false;
    if (!arrayMember(root, "slots", kDocument, slots, present)) return false;
    if (!present) return true;
    m_data->slots.reserve(slots.size());
    size_t i = 0;
    const Where sectionAt = kDocument / "slots";
    for (Element e : slots) {
        const Where where = sectionAt[i];
        Object obj;
        std::string_view slotName, boneName, attachment;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, slotName) ||
            !name(obj, "bone", where, boneName) || !optionalString(obj, "attachment", where, attachment)) {
            return false;
        }
        auto bone = m_boneIndex.find(boneName);
        if (bone == m_boneIndex.end())
            return fail(where / "bone", "unknown bone '" + std::string(boneName) + "'");
        SlotData slot;
        slot.name = std::string(slotName);
        slot.index = static_cast<int>(i);
        slot.bone = bone->second;
        // Stored without a check, because the skins are not read yet; readSkins verifies it once
        // they are.
        slot.attachmentName = std::string(attachment);
        if (!optionalColor(obj, where, slot.color)) return false;
        if (!m_slotIndex.emplace(slotName, slot.index).second)
            return fail(where / "name", "slot '" + slot.name + "' listed twice");
        m_data->slots.push_back(std::move(slot));
        ++i;
    }
    return true;
}

// Reads the skins, then makes up for the check that readSlots had to put off. That second part
// also runs when the file has no skins, so a slot that names an attachment fails then too.
bool Loader::readSkins(Object root) {
    json::Array skins;
    bool present = false;
    if (!arrayMember(root, "skins", kDocument, skins, present)) return false;
    if (present) {
        size_t i = 0;
        const Where sectionAt = kDocument / "skins";
        for (Element e : skins) {
            const Where where = sectionAt[i];
            Object obj;
            std::string_view skinName;
            if (!objectOf(e, where, obj) || !name(obj, "name", where, skinName)) return false;
            // The current skin joins m_data->skins at the end of its turn, so a match here is an
            // earlier skin.
            if (m_data->findSkin(skinName))
                return fail(where / "name", "skin '" + std::string(skinName) + "' listed twice");
            auto skin = std::make_unique<Skin>(std::string(skinName));
            json::Array attachments;
            bool has = false;
            // A skin without "attachments" is valid and is kept empty.
            if (!arrayMember(obj, "attachments", where, attachments, has)) return false;
            if (has) {
                size_t j = 0;
                const Where attachmentsAt = where / "attachments";
                for (Element a : attachments) {
                    Object aobj;
                    const Where awhere = attachmentsAt[j];
                    if (!objectOf(a, awhere, aobj) || !readAttachment(aobj, awhere, *skin)) return false;
                    ++j;
                }
            }
            // The raw pointer stays good after the move on the next line, since the unique_ptr
            // changes place and the Skin does not. Without a skin of this name defaultSkin is not
            // set here.
            if (skin->getName() == "default") m_data->defaultSkin = skin.get();
            m_data->skins.push_back(std::move(skin));
            ++i;
        }
    }
    // Every slot's setup attachment must be found in the default skin.
    for (const SlotData& slot : m_data->slots) {
        if (slot.attachmentName.empty()) continue;
        // The null test comes first because a file may have no default skin. An attachment found
        // in another skin alone does not satisfy a slot's setup.
        if (!m_data->defaultSkin || !m_data->defaultSkin->getAttachment(slot.index, slot.attachmentName)) {
            const Where slotsAt = kDocument / "slots";
            return fail(slotsAt[static_cast<size_t>(slot.index)] / "attachment",
                        "no attachment '" + slot.attachmentName + "' for this slot in the default skin");
        }
    }
    return true;
}

// Builds one attachment and adds it to `skin` under its slot's index. The object is completed
// before it is added, so a failure on the way leaves the skin without it.
bool Loader::readAttachment(Object obj, const Where& where, Skin& skin) {
    std::string_view slotName, attachmentName, type;
    if (!name(obj, "slot", where, slotName) || !name(obj, "name", where, attachmentName) ||
        !requiredString(obj, "type", where, type)) {
        return false;
    }
    auto slot = m_slotIndex.find(slotName);
    if (slot == m_slotIndex.end())
        return fail(where / "slot", "unknown slot '" + std::string(slotName) + "'");
    std::unique_ptr<Attachment> attachment;
    if (type == "region") {
        // The attachment's own name is the default region: an attachment "head" without "region"
        // looks up "head" in the atlas.
        std::string_view regionName = attachmentName;
        if (!optionalString(obj, "region", where, regionName)) return false;
        // A null atlas gives a null region, so a skeleton loaded without an atlas fails at its
        // first region attachment, while boxes still load.
        const AtlasRegion* region = m_atlas ? m_atlas->findRegion(regionName) : nullptr;
        if (!region) return fail(where / "region", "unknown atlas region '" + std::string(regionName) + "'");
        auto r = std::make_unique<RegionAttachment>(std::string(attachmentName), *region);
        // The region's own size is the default and has to be set before "size" is read, which may
        // replace it.
        r->width = static_cast<float>(region->width);
        r->height = static_cast<float>(region->height);
        if (!optionalPair(obj, "at", where, r->x, r->y) ||
            !optionalNumber(obj, "angle", where, r->rotation) ||
            !optionalPair(obj, "scale", where, r->scaleX, r->scaleY) ||
            !optionalPair(obj, "size", where, r->width, r->height) || !optionalColor(obj, where, r->color)) {
            return false;
        }
        // Zero is allowed. The test can stand before the scaling because the scale is positive and
        // keeps the sign.
        if (r->width < 0.f || r->height < 0.f) return fail(where / "size", "negative size");
        r->x *= m_scale;
        r->y *= m_scale;
        // Applies to the region's default size as well as a given one: a region 64 wide with scale
        // 0.5 ends up 32 wide.
        r->width *= m_scale;
        r->height *= m_scale;
        // Comes last, when position, angle, scale and size have their final values; a field
        // changed after it would need another call.
        r->updateGeometry();
        attachment = std::move(r);
    } else if (type == "box") {
        json::Array points;
        bool has = false;
        if (!arrayMember(obj, "points", where, points, has)) return false;
        // The list is flat, x then y, so three points are 6 numbers; 7 is refused because the last
        // point would lack its y. A missing list gets the same message as a short one.
        if (!has || points.size() < 6 || points.size() % 2 != 0) {
            return fail(where / "points", "a box needs at least three points (an even count of numbers)");
        }
        auto box = std::make_unique<BoundingBoxAttachment>(std::string(attachmentName));
        box->vertices.reserve(points.size());
        for (Element p : points) {
            float v;
            if (!number(p, where / "points", v)) return false;
            box->vertices.push_back(v * m_scale);
        }
        attachment = std::move(box);
    } else {
        return fail(where / "type",
                    "unknown attachment type '" + std::string(type) + "' (expected \"region\" or \"box\")");
    }
    // The attachment is moved away by this call, so the message below takes the name from the
    // parser's view. The same name is fine on another slot.
    if (!skin.addAttachment(slot->second, std::move(attachment))) {
        return fail(where / "name",
                    "attachment '" + std::string(attachmentName) + "' listed twice for this slot");
    }
    return true;
}

// Reads the event definitions that animation keys later refer to by name. Their int, float and
// string serve as defaults for keys that give none.
bool Loader::readEvents(Object root) {
    json::Array events;
    bool present = false;
    if (!arrayMember(root, "events", kDocument, events, present)) return false;
    if (!present) return true;
    size_t i = 0;
    const Where sectionAt = kDocument / "events";
    for (Element e : events) {
        const Where where = sectionAt[i];
        Object obj;
        std::string_view eventName, text;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, eventName)) return false;
        auto data = std::make_unique<EventData>();
        data->name = std::string(eventName);
        // Without these keys the number fields keep the defaults of EventData, and the text stays
        // empty.
        if (!optionalInt(obj, "int", where, data->intValue) ||
            !optionalNumber(obj, "float", where, data->floatValue) ||
            !optionalString(obj, "string", where, text)) {
            return false;
        }
        data->stringValue = std::string(text);
        // The map takes the raw pointer before the unique_ptr moves into m_data->events; the
        // object stays where it is, so the pointer remains valid.
        if (!m_eventByName.emplace(eventName, data.get()).second)
            return fail(where / "name", "event '" + data->name + "' listed twice");
        m_data->events.push_back(std::move(data));
        ++i;
    }
    return true;
}

// Reads the animations last, since their keys name bones, slots, attachments and events that must
// all be known by then.
bool Loader::readAnimations(Object root) {
    json::Array animations;
    bool present = false;
    if (!arrayMember(root, "animations", kDocument, animations, present)) return false;
    if (!present) return true;
    m_data->animations.reserve(animations.size());
    std::unordered_set<std::string_view> names;
    size_t i = 0;
    const Where sectionAt = kDocument / "animations";
    for (Element e : animations) {
        const Where where = sectionAt[i];
        Object obj;
        std::string_view animName;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, animName)) return false;
        if (!names.insert(animName).second)
            return fail(where / "name", "animation '" + std::string(animName) + "' listed twice");
        // Allocated on its own so its address is fixed before readAnimation runs: the events store
        // a pointer to its name, which must survive the move into m_data->animations.
        auto anim = std::make_unique<Animation>();
        anim->name = std::string(animName);
        if (!readAnimation(obj, where, *anim)) return false;
        m_data->animations.push_back(std::move(anim));
        ++i;
    }
    return true;
}

// Accepts equal times, so 0, 0.5, 0.5 passes and 0.5 followed by 0.4 fails. Callers start
// `previous` at 0, so the separate test for negative values is there to give the first key a
// fitting message.
bool Loader::keyTime(Element e, const Where& where, float previous, float& out) {
    if (!number(e, where, out)) return false;
    if (out < 0.f) return fail(where, "negative key time");
    if (out < previous) return fail(where, "key times must not decrease");
    return true;
}

// Fills three parallel arrays: key k has times[k], stepped[k] and the N values from values[k * N]
// on. With N = 2 and scale 0.5, the key [1, 10, 20, "step"] adds time 1, values 5 and 10, and
// stepped 1.
template <int N>
bool Loader::readCurve(json::Array keys, const Where& where, float scale, KeyCurve<N>& curve, float& lastTime) {
    if (keys.size() == 0) return fail(where, "a timeline needs at least one key");
    curve.times.reserve(keys.size());
    curve.values.reserve(keys.size() * N);
    curve.stepped.reserve(keys.size());
    float previous = 0.f;
    size_t k = 0;
    for (Element key : keys) {
        const Where kwhere = where[k];
        json::Array parts;
        if (key.get_array().get(parts) != simdjson::SUCCESS) return fail(kwhere, "expected a key array");
        const size_t count = parts.size();
        // For N = 1 this allows 2 or 3 items, for N = 2 it allows 3 or 4. It also bounds the copy
        // into `items` below, so it has to come first.
        if (count != static_cast<size_t>(N) + 1 && count != static_cast<size_t>(N) + 2) {
            return fail(kwhere, "expected [time, " + std::string(N == 1 ? "value" : "x, y") +
                                    "] with an optional \"step\"");
        }
        Element items[kMaxValuesPerKey];
        size_t n = 0;
        // Copied out because a DOM array is walked item by item, while the code below needs its
        // items by position.
        for (Element item : parts) items[n++] = item;
        float t;
        if (!keyTime(items[0], kwhere, previous, t)) return false;
        previous = t;
        curve.times.push_back(t);
        for (int v = 0; v < N; ++v) {
            float value;
            if (!number(items[1 + v], kwhere, value)) return false;
            curve.values.push_back(value * scale);
        }
        uint8_t step = 0;
        if (count == static_cast<size_t>(N) + 2) {
            std::string_view flag;
            // The extra item is either the string "step" or an error; a key without it is not
            // stepped.
            if (items[N + 1].get_string().get(flag) != simdjson::SUCCESS || flag != "step") {
                return fail(kwhere, "the last item of a key may only be \"step\"");
            }
            step = 1;
        }
        // Pushed for stepped and plain keys alike, to keep this array as long as `times`.
        curve.stepped.push_back(step);
        ++k;
    }
    // Times do not decrease, so `previous` now holds the timeline's latest one. `lastTime` gathers
    // the maximum over the whole animation and must not be reset here.
    lastTime = std::max(lastTime, previous);
    return true;
}

// An absent key is a success that adds no timeline. N is deduced from the type of the timeline's
// curve, so the type of `out` decides how many values each key must have.
template <class Timeline>
bool Loader::readBoneTimeline(Object bone, std::string_view key, const Where& where, int boneIndex, float scale,
                              std::vector<Timeline>& out, float& lastTime) {
    json::Array keys;
    bool present = false;
    if (!arrayMember(bone, key, where, keys, present)) return false;
    if (!present) return true;
    Timeline timeline;
    timeline.bone = boneIndex;
    if (!readCurve(keys, where / key, scale, timeline.curve, lastTime)) return false;
    out.push_back(std::move(timeline));
    return true;
}

// Searches every skin, unlike the check of a slot's setup attachment, which looks in the default
// skin alone.
bool Loader::attachmentExists(int slot, std::string_view attachmentName) const {
    for (const auto& skin : m_data->skins) {
        if (skin->getAttachment(slot, attachmentName)) return true;
    }
    return false;
}

// Fills `times` and `names` in step. A key that empties the slot is stored with an empty name.
bool Loader::readAttachmentKeys(json::Array keys, const Where& where, int slot, AttachmentTimeline& tl,
                                float& lastTime) {
    if (keys.size() == 0) return fail(where, "a timeline needs at least one key");
    float previous = 0.f;
    size_t k = 0;
    for (Element key : keys) {
        const Where kwhere = where[k];
        json::Array parts;
        if (key.get_array().get(parts) != simdjson::SUCCESS || parts.size() != 2) {
            return fail(kwhere, "expected [time, attachment name or null]");
        }
        Element items[2];
        size_t n = 0;
        for (Element item : parts) items[n++] = item;
        float t;
        if (!keyTime(items[0], kwhere, previous, t)) return false;
        previous = t;
        std::string_view attachmentName;
        // For null the view stays empty, which is the stored sign for "no attachment". An empty
        // string in the file would look the same, so it is refused.
        if (!items[1].is_null()) {
            if (!string(items[1], kwhere, attachmentName)) return false;
            if (attachmentName.empty())
                return fail(kwhere, "empty attachment name (use null to empty the slot)");
            if (!attachmentExists(slot, attachmentName)) {
                return fail(kwhere,
                            "no attachment '" + std::string(attachmentName) + "' for this slot in any skin");
            }
        }
        tl.times.push_back(t);
        tl.names.emplace_back(attachmentName);
        ++k;
    }
    lastTime = std::max(lastTime, previous);
    return true;
}

// An empty list is accepted here, unlike in the timelines, and then leaves lastTime unchanged.
// Several events may share one time and keep their file order.
bool Loader::readEventKeys(json::Array keys, const Where& where, Animation& anim, float& lastTime) {
    float previous = 0.f;
    size_t k = 0;
    anim.events.reserve(keys.size());
    for (Element key : keys) {
        const Where kwhere = where[k];
        Object obj;
        std::string_view eventName, text;
        Element timeElement;
        if (!objectOf(key, kwhere, obj) || !name(obj, "event", kwhere, eventName)) return false;
        if (obj["time"].get(timeElement) != simdjson::SUCCESS) return fail(kwhere, "missing 'time'");
        SkeletonEvent event;
        if (!keyTime(timeElement, kwhere / "time", previous, event.time)) return false;
        previous = event.time;
        auto data = m_eventByName.find(eventName);
        if (data == m_eventByName.end())
            return fail(kwhere / "event", "unknown event '" + std::string(eventName) + "'");
        event.data = data->second;
        // The definition's values go in first and the key may replace each one: with "int" 3 in
        // the definition, a key without "int" gets 3 and a key with 7 gets 7.
        event.intValue = data->second->intValue;
        event.floatValue = data->second->floatValue;
        // Views the definition's string, which m_data owns, or the parser's text if the key has
        // its own; the copy into the event follows once that is settled.
        text = data->second->stringValue;
        if (!optionalInt(obj, "int", kwhere, event.intValue) ||
            !optionalNumber(obj, "float", kwhere, event.floatValue) ||
            !optionalString(obj, "string", kwhere, text)) {
            return false;
        }
        event.stringValue = std::string(text);
        anim.events.push_back(std::move(event));
        ++k;
    }
    lastTime = std::max(lastTime, previous);
    return true;
}

// Reads bone timelines, slot timelines and events, each optional, while lastTime collects the
// latest key time of them all for the duration.
bool Loader::readAnimation(Object obj, const Where& where, Animation& anim) {
    float lastTime = 0.f;
    json::Array bones, slots, events;
    bool has = false;
    if (!arrayMember(obj, "bones", where, bones, has)) return false;
    if (has) {
        size_t i = 0;
        const Where bonesAt = where / "bones";
        for (Element e : bones) {
            const Where bwhere = bonesAt[i];
            Object bobj;
            std::string_view boneName;
            if (!objectOf(e, bwhere, bobj) || !name(bobj, "bone", bwhere, boneName)) return false;
            auto bone = m_boneIndex.find(boneName);
            if (bone == m_boneIndex.end())
                return fail(bwhere / "bone", "unknown bone '" + std::string(boneName) + "'");
            // Translations are lengths and take m_scale; rotations and scale factors pass 1 and
            // stay as written.
            if (!readBoneTimeline(bobj, "rotate", bwhere, bone->second, 1.f, anim.rotates, lastTime) ||
                !readBoneTimeline(bobj, "translate", bwhere, bone->second, m_scale, anim.translates, lastTime) ||
                !readBoneTimeline(bobj, "scale", bwhere, bone->second, 1.f, anim.scales, lastTime)) {
                return false;
            }
            ++i;
        }
    }
    if (!arrayMember(obj, "slots", where, slots, has)) return false;
    if (has) {
        size_t i = 0;
        const Where slotsAt = where / "slots";
        for (Element e : slots) {
            const Where swhere = slotsAt[i];
            Object sobj;
            std::string_view slotName;
            if (!objectOf(e, swhere, sobj) || !name(sobj, "slot", swhere, slotName)) return false;
            auto slot = m_slotIndex.find(slotName);
            if (slot == m_slotIndex.end())
                return fail(swhere / "slot", "unknown slot '" + std::string(slotName) + "'");
            json::Array keys;
            bool present = false;
            if (!arrayMember(sobj, "attachment", swhere, keys, present)) return false;
            if (present) {
                AttachmentTimeline tl;
                tl.slot = slot->second;
                if (!readAttachmentKeys(keys, swhere / "attachment", slot->second, tl, lastTime))
                    return false;
                anim.attachments.push_back(std::move(tl));
            }
            ++i;
        }
    }
    if (!arrayMember(obj, "events", where, events, has)) return false;
    if (has && !readEventKeys(events, where / "events", anim, lastTime)) return false;
    // Done after all events are in. The pointer leads into `anim` itself, so the Animation must
    // stay at this address and not be copied or moved by value.
    for (SkeletonEvent& e : anim.events) e.animationName = &anim.name;

    // The last key sets the default length, 0 without keys. If it is at 1.5, no "duration" gives
    // 1.5, a "duration" of 2 adds a tail, and 1 is refused, because keys would lie past the end.
    anim.duration = lastTime;
    Element durationElement;
    if (obj["duration"].get(durationElement) == simdjson::SUCCESS) {
        if (!number(durationElement, where / "duration", anim.duration)) return false;
        if (anim.duration < lastTime)
            return fail(where / "duration", "shorter than the animation's last key");
    }
    return true;
}

}  // namespace

// Uses a fresh Loader per call, so no names or errors carry over from one load to the next.
Result<std::shared_ptr<SkeletonData>> parseSkeletonJson(std::string_view json, std::shared_ptr<const Atlas> atlas, float scale) {
    return Loader(std::move(atlas), scale).load(json);
}

}  // namespace eng::skel
