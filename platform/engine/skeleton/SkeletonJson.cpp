// Skeleton JSON loader over the simdjson DOM: validates every field and reference while building the data.
#include "engine/skeleton/SkeletonJson.h"

#include "engine/skeleton/Animation.h"

#include <simdjson.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace eng::skel {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

constexpr std::string_view kFormatName = "tovo-skeleton";
constexpr int64_t kFormatVersion = 1;
constexpr size_t kMaxValuesPerKey = 4;  // time, up to two values, the "step" flag

// Where a value sits in the document ("animations[2].bones[0].rotate[3]"); spelled out only on failure.
struct Where {
    const Where* parent = nullptr;
    std::string_view key;  // member name, or empty for an array index
    size_t index = 0;

    Where operator[](size_t i) const { return Where{this, {}, i}; }
    Where operator/(std::string_view member) const { return Where{this, member, 0}; }
    std::string str() const {
        if (!parent) return std::string(key);
        std::string s = parent->str();
        if (key.empty()) return s + "[" + std::to_string(index) + "]";
        return s.empty() ? std::string(key) : s + "." + std::string(key);
    }
};

const Where kDocument{};

// Builds one skeleton data; the first failure stops it and keeps its message.
class Loader {
public:
    Loader(std::shared_ptr<const Atlas> atlas, float scale) : m_atlas(std::move(atlas)), m_scale(scale) {}

    SkeletonDataResult load(std::string_view json);

private:
    // ---- Field helpers (each answers false after recording a message) ------------------------------
    bool fail(const Where& where, const std::string& what) {
        if (m_error.empty()) {
            const std::string at = where.str();
            m_error = at.empty() ? what : at + ": " + what;
        }
        return false;
    }

    bool number(element e, const Where& where, float& out) {
        double d;
        if (e.get_double().get(d) != simdjson::SUCCESS) return fail(where, "expected a number");
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return fail(where, "number out of range");
        out = static_cast<float>(d);
        return true;
    }

    // Optional member: absent leaves `out` unchanged.
    template <class Fn>
    bool optional(object obj, std::string_view key, Fn&& read) {
        element e;
        auto err = obj[key].get(e);
        if (err == simdjson::NO_SUCH_FIELD) return true;
        if (err != simdjson::SUCCESS) return fail(kDocument / key, "unreadable member");
        return read(e);
    }

    bool optionalNumber(object obj, std::string_view key, const Where& where, float& out) {
        return optional(obj, key, [&](element e) { return number(e, where / key, out); });
    }

    bool optionalInt(object obj, std::string_view key, const Where& where, int& out) {
        return optional(obj, key, [&](element e) {
            int64_t v;
            if (e.get_int64().get(v) != simdjson::SUCCESS)
                return fail(where / key, "expected a whole number");
            if (v < INT_MIN || v > INT_MAX) return fail(where / key, "number out of range");
            out = static_cast<int>(v);
            return true;
        });
    }

    bool string(element e, const Where& where, std::string_view& out) {
        if (e.get_string().get(out) != simdjson::SUCCESS) return fail(where, "expected a string");
        return true;
    }

    bool optionalString(object obj, std::string_view key, const Where& where, std::string_view& out) {
        return optional(obj, key, [&](element e) { return string(e, where / key, out); });
    }

    bool requiredString(object obj, std::string_view key, const Where& where, std::string_view& out) {
        element e;
        if (obj[key].get(e) != simdjson::SUCCESS) return fail(where, "missing '" + std::string(key) + "'");
        return string(e, where / key, out);
    }

    bool name(object obj, std::string_view key, const Where& where, std::string_view& out) {
        if (!requiredString(obj, key, where, out)) return false;
        if (out.empty()) return fail(where / key, "empty name");
        return true;
    }

    // A pair of numbers [a, b].
    bool pair(element e, const Where& where, float& a, float& b) {
        array arr;
        if (e.get_array().get(arr) != simdjson::SUCCESS || arr.size() != 2)
            return fail(where, "expected [number, number]");
        float v[2];
        size_t i = 0;
        for (element item : arr) {
            if (!number(item, where, v[i++])) return false;
        }
        a = v[0];
        b = v[1];
        return true;
    }

    bool optionalPair(object obj, std::string_view key, const Where& where, float& a, float& b) {
        return optional(obj, key, [&](element e) { return pair(e, where / key, a, b); });
    }

    bool optionalColor(object obj, const Where& where, Color4F& out) {
        return optional(obj, "color", [&](element e) {
            std::string_view hex;
            if (!string(e, where / "color", hex)) return false;
            if (hex.size() != 6 && hex.size() != 8)
                return fail(where / "color", "expected \"rrggbb\" or \"rrggbbaa\"");
            float channels[4] = {1.f, 1.f, 1.f, 1.f};
            for (size_t i = 0; i < hex.size(); i += 2) {
                int value = 0;
                for (size_t j = i; j < i + 2; ++j) {
                    const char ch = hex[j];
                    int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                         : -1;
                    if (digit < 0) return fail(where / "color", "not a hexadecimal colour");
                    value = value * 16 + digit;
                }
                channels[i / 2] = static_cast<float>(value) / 255.f;
            }
            out = {channels[0], channels[1], channels[2], channels[3]};
            return true;
        });
    }

    bool arrayMember(object obj, std::string_view key, const Where& where, array& out, bool& present) {
        element e;
        auto err = obj[key].get(e);
        present = err == simdjson::SUCCESS;
        if (err == simdjson::NO_SUCH_FIELD) return true;
        if (err != simdjson::SUCCESS || e.get_array().get(out) != simdjson::SUCCESS) {
            return fail(where / key, "expected an array");
        }
        return true;
    }

    bool objectOf(element e, const Where& where, object& out) {
        if (e.get_object().get(out) != simdjson::SUCCESS) return fail(where, "expected an object");
        return true;
    }

    // ---- Sections ---------------------------------------------------------------------------------
    bool readHeader(object root);
    bool readBones(object root);
    bool readSlots(object root);
    bool readSkins(object root);
    bool readAttachment(object obj, const Where& where, Skin& skin);
    bool readEvents(object root);
    bool readAnimations(object root);
    bool readAnimation(object obj, const Where& where, Animation& anim);
    template <int N>
    bool readCurve(array keys, const Where& where, float scale, KeyCurve<N>& curve, float& lastTime);
    bool readAttachmentKeys(array keys, const Where& where, int slot, AttachmentTimeline& tl,
                            float& lastTime);
    bool readEventKeys(array keys, const Where& where, Animation& anim, float& lastTime);
    bool keyTime(element e, const Where& where, float previous, float& out);
    bool attachmentExists(int slot, std::string_view name) const;

    std::shared_ptr<const Atlas> m_atlas;
    float m_scale;
    std::string m_error;
    std::shared_ptr<SkeletonData> m_data;
    std::unordered_map<std::string_view, int> m_boneIndex;
    std::unordered_map<std::string_view, int> m_slotIndex;
    std::unordered_map<std::string_view, const EventData*> m_eventByName;
};

SkeletonDataResult Loader::load(std::string_view json) {
    if (!std::isfinite(m_scale) || m_scale <= 0.f) return {nullptr, "scale must be a positive number"};
    // One parser per thread keeps its buffers between loads.
    thread_local simdjson::dom::parser parser;
    element rootElement;
    if (auto err = parser.parse(json.data(), json.size(), true).get(rootElement); err != simdjson::SUCCESS) {
        return {nullptr, std::string("not valid JSON (") + simdjson::error_message(err) + ")"};
    }
    object root;
    if (!objectOf(rootElement, kDocument, root)) return {nullptr, m_error};
    m_data = std::make_shared<SkeletonData>();
    m_data->atlas = m_atlas;
    if (readHeader(root) && readBones(root) && readSlots(root) && readSkins(root) && readEvents(root) &&
        readAnimations(root)) {
        return {std::move(m_data), {}};
    }
    return {nullptr, m_error};
}

bool Loader::readHeader(object root) {
    std::string_view format;
    if (!requiredString(root, "format", kDocument, format)) return false;
    if (format != kFormatName)
        return fail(kDocument / "format", "not a skeleton file (expected \"tovo-skeleton\")");
    element versionElement;
    int64_t version = 0;
    if (root["version"].get(versionElement) != simdjson::SUCCESS ||
        versionElement.get_int64().get(version) != simdjson::SUCCESS) {
        return fail(kDocument / "version", "missing or not a whole number");
    }
    if (version != kFormatVersion)
        return fail(kDocument / "version", "unsupported version " + std::to_string(version));
    float w = 0.f, h = 0.f;
    if (!optionalPair(root, "size", kDocument, w, h)) return false;
    m_data->width = w * m_scale;
    m_data->height = h * m_scale;
    return true;
}

bool Loader::readBones(object root) {
    array bones;
    bool present = false;
    if (!arrayMember(root, "bones", kDocument, bones, present)) return false;
    if (!present || bones.size() == 0) return fail(kDocument / "bones", "a skeleton needs at least one bone");
    m_data->bones.reserve(bones.size());
    size_t i = 0;
    const Where sectionAt = kDocument / "bones";
    for (element e : bones) {
        const Where where = sectionAt[i];
        object obj;
        std::string_view boneName, parentName;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, boneName)) return false;
        if (!optionalString(obj, "parent", where, parentName)) return false;
        BoneData bone;
        bone.name = std::string(boneName);
        bone.index = static_cast<int>(i);
        if (i == 0) {
            if (!parentName.empty())
                return fail(where / "parent", "the first bone is the root and has no parent");
        } else {
            if (parentName.empty()) return fail(where, "every bone but the first needs a parent");
            auto it = m_boneIndex.find(parentName);
            if (it == m_boneIndex.end()) {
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
        bone.x *= m_scale;
        bone.y *= m_scale;
        if (!m_boneIndex.emplace(boneName, bone.index).second)
            return fail(where / "name", "bone '" + bone.name + "' listed twice");
        m_data->bones.push_back(std::move(bone));
        ++i;
    }
    return true;
}

bool Loader::readSlots(object root) {
    array slots;
    bool present = false;
    if (!arrayMember(root, "slots", kDocument, slots, present)) return false;
    if (!present) return true;
    m_data->slots.reserve(slots.size());
    size_t i = 0;
    const Where sectionAt = kDocument / "slots";
    for (element e : slots) {
        const Where where = sectionAt[i];
        object obj;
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
        slot.attachmentName = std::string(attachment);
        if (!optionalColor(obj, where, slot.color)) return false;
        if (!m_slotIndex.emplace(slotName, slot.index).second)
            return fail(where / "name", "slot '" + slot.name + "' listed twice");
        m_data->slots.push_back(std::move(slot));
        ++i;
    }
    return true;
}

bool Loader::readSkins(object root) {
    array skins;
    bool present = false;
    if (!arrayMember(root, "skins", kDocument, skins, present)) return false;
    if (present) {
        size_t i = 0;
        const Where sectionAt = kDocument / "skins";
        for (element e : skins) {
            const Where where = sectionAt[i];
            object obj;
            std::string_view skinName;
            if (!objectOf(e, where, obj) || !name(obj, "name", where, skinName)) return false;
            if (m_data->findSkin(skinName))
                return fail(where / "name", "skin '" + std::string(skinName) + "' listed twice");
            auto skin = std::make_unique<Skin>(std::string(skinName));
            array attachments;
            bool has = false;
            if (!arrayMember(obj, "attachments", where, attachments, has)) return false;
            if (has) {
                size_t j = 0;
                const Where attachmentsAt = where / "attachments";
                for (element a : attachments) {
                    object aobj;
                    const Where awhere = attachmentsAt[j];
                    if (!objectOf(a, awhere, aobj) || !readAttachment(aobj, awhere, *skin)) return false;
                    ++j;
                }
            }
            if (skin->getName() == "default") m_data->defaultSkin = skin.get();
            m_data->skins.push_back(std::move(skin));
            ++i;
        }
    }
    // Every slot's setup attachment must be found in the default skin.
    for (const SlotData& slot : m_data->slots) {
        if (slot.attachmentName.empty()) continue;
        if (!m_data->defaultSkin || !m_data->defaultSkin->getAttachment(slot.index, slot.attachmentName)) {
            const Where slotsAt = kDocument / "slots";
            return fail(slotsAt[static_cast<size_t>(slot.index)] / "attachment",
                        "no attachment '" + slot.attachmentName + "' for this slot in the default skin");
        }
    }
    return true;
}

bool Loader::readAttachment(object obj, const Where& where, Skin& skin) {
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
        std::string_view regionName = attachmentName;
        if (!optionalString(obj, "region", where, regionName)) return false;
        const AtlasRegion* region = m_atlas ? m_atlas->findRegion(regionName) : nullptr;
        if (!region) return fail(where / "region", "unknown atlas region '" + std::string(regionName) + "'");
        auto r = std::make_unique<RegionAttachment>(std::string(attachmentName), *region);
        r->width = static_cast<float>(region->width);
        r->height = static_cast<float>(region->height);
        if (!optionalPair(obj, "at", where, r->x, r->y) ||
            !optionalNumber(obj, "angle", where, r->rotation) ||
            !optionalPair(obj, "scale", where, r->scaleX, r->scaleY) ||
            !optionalPair(obj, "size", where, r->width, r->height) || !optionalColor(obj, where, r->color)) {
            return false;
        }
        if (r->width < 0.f || r->height < 0.f) return fail(where / "size", "negative size");
        r->x *= m_scale;
        r->y *= m_scale;
        r->width *= m_scale;
        r->height *= m_scale;
        r->updateGeometry();
        attachment = std::move(r);
    } else if (type == "box") {
        array points;
        bool has = false;
        if (!arrayMember(obj, "points", where, points, has)) return false;
        if (!has || points.size() < 6 || points.size() % 2 != 0) {
            return fail(where / "points", "a box needs at least three points (an even count of numbers)");
        }
        auto box = std::make_unique<BoundingBoxAttachment>(std::string(attachmentName));
        box->vertices.reserve(points.size());
        for (element p : points) {
            float v;
            if (!number(p, where / "points", v)) return false;
            box->vertices.push_back(v * m_scale);
        }
        attachment = std::move(box);
    } else {
        return fail(where / "type",
                    "unknown attachment type '" + std::string(type) + "' (expected \"region\" or \"box\")");
    }
    if (!skin.addAttachment(slot->second, std::move(attachment))) {
        return fail(where / "name",
                    "attachment '" + std::string(attachmentName) + "' listed twice for this slot");
    }
    return true;
}

bool Loader::readEvents(object root) {
    array events;
    bool present = false;
    if (!arrayMember(root, "events", kDocument, events, present)) return false;
    if (!present) return true;
    size_t i = 0;
    const Where sectionAt = kDocument / "events";
    for (element e : events) {
        const Where where = sectionAt[i];
        object obj;
        std::string_view eventName, text;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, eventName)) return false;
        auto data = std::make_unique<EventData>();
        data->name = std::string(eventName);
        if (!optionalInt(obj, "int", where, data->intValue) ||
            !optionalNumber(obj, "float", where, data->floatValue) ||
            !optionalString(obj, "string", where, text)) {
            return false;
        }
        data->stringValue = std::string(text);
        if (!m_eventByName.emplace(eventName, data.get()).second)
            return fail(where / "name", "event '" + data->name + "' listed twice");
        m_data->events.push_back(std::move(data));
        ++i;
    }
    return true;
}

bool Loader::readAnimations(object root) {
    array animations;
    bool present = false;
    if (!arrayMember(root, "animations", kDocument, animations, present)) return false;
    if (!present) return true;
    m_data->animations.reserve(animations.size());
    std::unordered_set<std::string_view> names;
    size_t i = 0;
    const Where sectionAt = kDocument / "animations";
    for (element e : animations) {
        const Where where = sectionAt[i];
        object obj;
        std::string_view animName;
        if (!objectOf(e, where, obj) || !name(obj, "name", where, animName)) return false;
        if (!names.insert(animName).second)
            return fail(where / "name", "animation '" + std::string(animName) + "' listed twice");
        auto anim = std::make_unique<Animation>();
        anim->name = std::string(animName);
        if (!readAnimation(obj, where, *anim)) return false;
        m_data->animations.push_back(std::move(anim));
        ++i;
    }
    return true;
}

bool Loader::keyTime(element e, const Where& where, float previous, float& out) {
    if (!number(e, where, out)) return false;
    if (out < 0.f) return fail(where, "negative key time");
    if (out < previous) return fail(where, "key times must not decrease");
    return true;
}

template <int N>
bool Loader::readCurve(array keys, const Where& where, float scale, KeyCurve<N>& curve, float& lastTime) {
    if (keys.size() == 0) return fail(where, "a timeline needs at least one key");
    curve.times.reserve(keys.size());
    curve.values.reserve(keys.size() * N);
    curve.stepped.reserve(keys.size());
    float previous = 0.f;
    size_t k = 0;
    for (element key : keys) {
        const Where kwhere = where[k];
        array parts;
        if (key.get_array().get(parts) != simdjson::SUCCESS) return fail(kwhere, "expected a key array");
        const size_t count = parts.size();
        if (count != static_cast<size_t>(N) + 1 && count != static_cast<size_t>(N) + 2) {
            return fail(kwhere, "expected [time, " + std::string(N == 1 ? "value" : "x, y") +
                                    "] with an optional \"step\"");
        }
        element items[kMaxValuesPerKey];
        size_t n = 0;
        for (element item : parts) items[n++] = item;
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
            if (items[N + 1].get_string().get(flag) != simdjson::SUCCESS || flag != "step") {
                return fail(kwhere, "the last item of a key may only be \"step\"");
            }
            step = 1;
        }
        curve.stepped.push_back(step);
        ++k;
    }
    lastTime = std::max(lastTime, previous);
    return true;
}

bool Loader::attachmentExists(int slot, std::string_view attachmentName) const {
    for (const auto& skin : m_data->skins) {
        if (skin->getAttachment(slot, attachmentName)) return true;
    }
    return false;
}

bool Loader::readAttachmentKeys(array keys, const Where& where, int slot, AttachmentTimeline& tl,
                                float& lastTime) {
    if (keys.size() == 0) return fail(where, "a timeline needs at least one key");
    float previous = 0.f;
    size_t k = 0;
    for (element key : keys) {
        const Where kwhere = where[k];
        array parts;
        if (key.get_array().get(parts) != simdjson::SUCCESS || parts.size() != 2) {
            return fail(kwhere, "expected [time, attachment name or null]");
        }
        element items[2];
        size_t n = 0;
        for (element item : parts) items[n++] = item;
        float t;
        if (!keyTime(items[0], kwhere, previous, t)) return false;
        previous = t;
        std::string_view attachmentName;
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

bool Loader::readEventKeys(array keys, const Where& where, Animation& anim, float& lastTime) {
    float previous = 0.f;
    size_t k = 0;
    anim.events.reserve(keys.size());
    for (element key : keys) {
        const Where kwhere = where[k];
        object obj;
        std::string_view eventName, text;
        element timeElement;
        if (!objectOf(key, kwhere, obj) || !name(obj, "event", kwhere, eventName)) return false;
        if (obj["time"].get(timeElement) != simdjson::SUCCESS) return fail(kwhere, "missing 'time'");
        SkeletonEvent event;
        if (!keyTime(timeElement, kwhere / "time", previous, event.time)) return false;
        previous = event.time;
        auto data = m_eventByName.find(eventName);
        if (data == m_eventByName.end())
            return fail(kwhere / "event", "unknown event '" + std::string(eventName) + "'");
        event.data = data->second;
        event.intValue = data->second->intValue;
        event.floatValue = data->second->floatValue;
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

bool Loader::readAnimation(object obj, const Where& where, Animation& anim) {
    float lastTime = 0.f;
    array bones, slots, events;
    bool has = false;
    if (!arrayMember(obj, "bones", where, bones, has)) return false;
    if (has) {
        size_t i = 0;
        const Where bonesAt = where / "bones";
        for (element e : bones) {
            const Where bwhere = bonesAt[i];
            object bobj;
            std::string_view boneName;
            if (!objectOf(e, bwhere, bobj) || !name(bobj, "bone", bwhere, boneName)) return false;
            auto bone = m_boneIndex.find(boneName);
            if (bone == m_boneIndex.end())
                return fail(bwhere / "bone", "unknown bone '" + std::string(boneName) + "'");
            array keys;
            bool present = false;
            if (!arrayMember(bobj, "rotate", bwhere, keys, present)) return false;
            if (present) {
                RotateTimeline tl;
                tl.bone = bone->second;
                if (!readCurve(keys, bwhere / "rotate", 1.f, tl.curve, lastTime)) return false;
                anim.rotates.push_back(std::move(tl));
            }
            if (!arrayMember(bobj, "translate", bwhere, keys, present)) return false;
            if (present) {
                TranslateTimeline tl;
                tl.bone = bone->second;
                if (!readCurve(keys, bwhere / "translate", m_scale, tl.curve, lastTime)) return false;
                anim.translates.push_back(std::move(tl));
            }
            if (!arrayMember(bobj, "scale", bwhere, keys, present)) return false;
            if (present) {
                ScaleTimeline tl;
                tl.bone = bone->second;
                if (!readCurve(keys, bwhere / "scale", 1.f, tl.curve, lastTime)) return false;
                anim.scales.push_back(std::move(tl));
            }
            ++i;
        }
    }
    if (!arrayMember(obj, "slots", where, slots, has)) return false;
    if (has) {
        size_t i = 0;
        const Where slotsAt = where / "slots";
        for (element e : slots) {
            const Where swhere = slotsAt[i];
            object sobj;
            std::string_view slotName;
            if (!objectOf(e, swhere, sobj) || !name(sobj, "slot", swhere, slotName)) return false;
            auto slot = m_slotIndex.find(slotName);
            if (slot == m_slotIndex.end())
                return fail(swhere / "slot", "unknown slot '" + std::string(slotName) + "'");
            array keys;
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
    for (SkeletonEvent& e : anim.events) e.animationName = &anim.name;

    anim.duration = lastTime;
    element durationElement;
    if (obj["duration"].get(durationElement) == simdjson::SUCCESS) {
        if (!number(durationElement, where / "duration", anim.duration)) return false;
        if (anim.duration < lastTime)
            return fail(where / "duration", "shorter than the animation's last key");
    }
    return true;
}

}  // namespace

SkeletonDataResult parseSkeletonJson(std::string_view json, std::shared_ptr<const Atlas> atlas, float scale) {
    return Loader(std::move(atlas), scale).load(json);
}

}  // namespace eng::skel
