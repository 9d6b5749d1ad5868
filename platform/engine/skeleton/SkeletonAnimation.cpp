// The skeleton node: file loading, per-frame update and the drawing of region attachments.
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>
#include <cfloat>

namespace eng::skel {

namespace {

// The whole file through the search paths, or why it cannot be had (naming it).
Result<std::string> readResource(const std::string& file) {
    // The lookup and the read fail separately, so the message tells a wrong name from a bad file.
    // Both quote the name as the caller gave it, not the resolved path.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return Error{"'" + file + "' not found"};
    std::string bytes = FileUtils::getInstance()->getDataFromFile(path);
    // The read reports no status of its own here, so a file of zero bytes counts as a failure and
    // the parsers never get empty text.
    if (bytes.empty()) return Error{"'" + file + "' is empty or unreadable"};
    return bytes;
}

std::string folderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    // The slash stays in the result so that a page name can be appended directly: "ui/hero.atlas"
    // gives "ui/", and "hero.atlas" gives an empty string, which leaves the page name as it is.
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

Result<SkeletonFiles> readSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    // The atlas comes first because the skeleton parser needs it to resolve its regions. The first
    // failure ends the load, so one error names one file.
    const Result<std::string> atlasText = readResource(atlasFile);
    if (!atlasText) return Error{atlasText.error()};
    Result<std::shared_ptr<Atlas>> atlas = parseAtlas(*atlasText);
    if (!atlas) return Error{"'" + atlasFile + "' refused: " + atlas.error()};
    const Result<std::string> json = readResource(jsonFile);
    if (!json) return Error{json.error()};
    Result<std::shared_ptr<SkeletonData>> data = parseSkeletonJson(*json, *atlas, scale);
    if (!data) return Error{"'" + jsonFile + "' refused: " + data.error()};
    SkeletonFiles files;
    files.data = std::move(*data);
    const std::string folder = folderOf(atlasFile);
    // Textures are requested only once both files have parsed, so a refused skeleton loads no
    // images.
    for (const AtlasPage& page : (*atlas)->pages) {
        Texture2D* texture = TextureCache::getInstance()->addImage(folder + page.name);  // logs its failures
        if (texture) {
            if (page.linearFilter)
                texture->setAntiAliasTexParameters();
            else
                texture->setAliasTexParameters();
        }
        // A failed page is stored as null instead of being skipped. Regions refer to pages by
        // index, so dropping page 0 would make page 1's regions draw from the wrong texture.
        files.pages.emplace_back(texture);
    }
    return files;
}

uint8_t channel(float value) {
    // Clamping comes before the cast because tints may leave 0..1. Adding 0.5 rounds to nearest:
    // 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, which truncates to 255.
    return static_cast<uint8_t>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

Result<SkeletonFiles> loadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    Result<SkeletonFiles> files = readSkeletonFiles(jsonFile, atlasFile, scale);
    // The helper only returns its errors; logging at this single point keeps it to one line per
    // failed load.
    if (!files) engineLog("skeleton: %s", files.error().c_str());
    return files;
}

// ---- Creation -----------------------------------------------------------------------------------

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const std::string& atlasFile, float scale) {
    Result<SkeletonFiles> files = loadSkeletonFiles(jsonFile, atlasFile, scale);
    // A failed load still yields a node, so callers can add it to the scene without a null check.
    if (!files) return createWithData(nullptr, {});
    return createWithData(std::move(files->data), std::move(files->pages));
}

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data,
                                                     std::vector<RefPtr<Texture2D>> pages) {
    auto* node = new SkeletonAnimation();
    node->initWithData(std::move(data), std::move(pages));
    node->autorelease();
    return node;
}

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data,
                                     std::vector<RefPtr<Texture2D>> pages) {
    if (!Node::init()) return false;
    m_pages = std::move(pages);
    // Data without bones is treated like no data. The skeleton and the state are created together
    // or not at all, which is why update can test one and use both.
    if (data && !data->bones.empty()) {
        m_skeleton = std::make_unique<Skeleton>(data);
        m_state = std::make_unique<AnimationState>(data);
        installStateListeners();
    }
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::installStateListeners() {
    // The node's listeners are looked up when a notice arrives, so they may be replaced at any time.
    m_state->setEndListener([this](TrackEntry& e) {
        // The listener is copied before the call. If it replaces itself through setEndListener
        // while running, the copy keeps the executing function object alive; the two listeners
        // below rely on the same copy.
        if (auto fn = m_onEnd) fn(e.getTrackIndex(), e.getAnimation().getName());
    });
    m_state->setCompleteListener([this](TrackEntry& e, int loops) {
        if (auto fn = m_onComplete) fn(e.getTrackIndex(), e.getAnimation().getName(), loops);
    });
    m_state->setEventListener([this](TrackEntry& e, const SkeletonEvent& event) {
        if (auto fn = m_onEvent) fn(e.getTrackIndex(), event);
    });
}

Texture2D* SkeletonAnimation::getPageTexture(int page) const {
    // An index out of range answers null, which draw skips, so a node created without pages still
    // animates but shows nothing.
    if (page < 0 || static_cast<size_t>(page) >= m_pages.size()) return nullptr;
    return m_pages[static_cast<size_t>(page)].get();
}

// ---- Tracks -------------------------------------------------------------------------------------

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    return m_state ? m_state->setAnimation(trackIndex, name, loop) : nullptr;
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    return m_state ? m_state->addAnimation(trackIndex, name, loop, delay) : nullptr;
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return m_state ? m_state->getCurrent(trackIndex) : nullptr;
}

const Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    // This asks the data directly, not the state, so testing whether an animation exists leaves no
    // log line.
    return m_skeleton ? m_skeleton->getData().findAnimation(name) : nullptr;
}

void SkeletonAnimation::clearTracks() {
    if (m_state) m_state->clearTracks();
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (m_state) m_state->clearTrack(trackIndex);
}

void SkeletonAnimation::setTimeScale(float scale) {
    if (m_state) m_state->setTimeScale(scale);
}

// The scale lives in the state, so an empty node reports 1 whatever was passed to setTimeScale.
float SkeletonAnimation::getTimeScale() const {
    return m_state ? m_state->getTimeScale() : 1.f;
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, TrackEntry::CompleteListener listener) {
    // Null is accepted so that the result of setAnimation or addAnimation can be passed on
    // unchecked, even when the name was unknown.
    if (entry) entry->setCompleteListener(std::move(listener));
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, TrackEntry::EndListener listener) {
    if (entry) entry->setEndListener(std::move(listener));
}

void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, TrackEntry::EventListener listener) {
    if (entry) entry->setEventListener(std::move(listener));
}

// ---- Pose ---------------------------------------------------------------------------------------

Bone* SkeletonAnimation::findBone(const std::string& name) const {
    return m_skeleton ? m_skeleton->findBone(name) : nullptr;
}

Slot* SkeletonAnimation::findSlot(const std::string& name) const {
    return m_skeleton ? m_skeleton->findSlot(name) : nullptr;
}

const Attachment* SkeletonAnimation::getAttachment(const std::string& slotName,
                                                   const std::string& attachmentName) const {
    if (!m_skeleton) return nullptr;
    const int slot = m_skeleton->findSlotIndex(slotName);
    // Skins are keyed by slot index, so the name is resolved first and an unknown slot (-1) never
    // reaches the skin lookup.
    return slot < 0 ? nullptr : m_skeleton->getAttachment(slot, attachmentName);
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return m_skeleton && m_skeleton->setAttachment(slotName, attachmentName);
}

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    return m_skeleton && m_skeleton->setSkin(skinName);
}

void SkeletonAnimation::setToSetupPose() {
    if (m_skeleton) m_skeleton->setToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (m_skeleton) m_skeleton->setBonesToSetupPose();
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (m_skeleton) m_skeleton->setSlotsToSetupPose();
}

// Setters such as Bone::setRotation change only the local pose. Call this after them when
// getSkeletonBounds or localToWorld must reflect the change before the next update.
void SkeletonAnimation::updateWorldTransform() {
    if (m_skeleton) m_skeleton->updateWorldTransform();
}

Rect SkeletonAnimation::getSkeletonBounds() const {
    if (!m_skeleton) return Rect::ZERO;
    // The range starts inverted so that the first corner replaces all four limits.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Slot& slot : m_skeleton->getSlots()) {
        const Attachment* a = slot.getAttachment();
        // Slot alpha and missing textures are not considered, so a region that draw leaves out
        // still enlarges the bounds.
        if (!a || a->getType() != AttachmentType::Region) continue;
        float v[8];
        static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot.getBone(), v);
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, v[2 * i]);
            maxX = std::max(maxX, v[2 * i]);
            minY = std::min(minY, v[2 * i + 1]);
            maxY = std::max(maxY, v[2 * i + 1]);
        }
    }
    // Still inverted means no region was found. Corners spanning x -20..20 and y 0..50 give the
    // rectangle (-20, 0, 40, 50).
    if (minX > maxX) return Rect::ZERO;
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---- Node ---------------------------------------------------------------------------------------

void SkeletonAnimation::update(float dt) {
    if (!m_state) return;
    RefPtr<SkeletonAnimation> keep(this);  // a listener may remove this node from the scene
    m_state->update(dt);
    // The order matters: the tracks advance, their values are written into the local pose, and
    // world transforms are derived from that. Swapping the last two steps would draw the previous
    // frame's pose.
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // A removal with clean-up stops the per-frame update; a node put on stage again resumes animating.
    scheduleUpdate();
}

void SkeletonAnimation::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!m_skeleton) return;
    const Color3B tint = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.f;
    const float globalZ = getGlobalZOrder();

    Texture2D* runTexture = nullptr;
    // Clearing keeps the vector's capacity, so later frames can refill it without allocating.
    m_vertices.clear();
    // Ends the current run. The buffer is refilled right afterwards, so the renderer must have
    // taken the vertices by the time addTexturedQuads returns. A run whose slots were all
    // transparent queues nothing.
    auto flush = [&] {
        if (!m_vertices.empty() && runTexture) {
            renderer.addTexturedQuads(runTexture, m_vertices, globalZ);
        }
        m_vertices.clear();
    };

    // Slot order decides what covers what, so only neighbouring slots are merged: pages 0, 0, 1, 0
    // give three commands, not two.
    for (const Slot& slot : m_skeleton->getSlots()) {
        const Attachment* a = slot.getAttachment();
        if (!a || a->getType() != AttachmentType::Region) continue;
        const auto* region = static_cast<const RegionAttachment*>(a);
        Texture2D* texture = getPageTexture(region->getRegion().page);
        if (!texture) continue;  // the page image failed to load
        if (texture != runTexture) {
            flush();
            runTexture = texture;
        }
        const Color4F& sc = slot.getColor();
        const Color4F& ac = region->color;
        const float alpha = opacity * sc.a * ac.a;
        // Skipped after the texture switch, so an invisible slot on another page still splits the
        // run around it.
        if (alpha <= 0.f) continue;
        // Textures hold premultiplied colours, so the vertex colour is premultiplied too.
        const float pm = texture->hasPremultipliedAlpha() ? alpha : 1.f;
        // With a white tint, a white slot and attachment and alpha 0.5, a premultiplied texture
        // gets 128 in all four channels; otherwise the colour stays 255 and only alpha is 128.
        const Color4B color{channel(tint.r / 255.f * sc.r * ac.r * pm),
                            channel(tint.g / 255.f * sc.g * ac.g * pm),
                            channel(tint.b / 255.f * sc.b * ac.b * pm), channel(alpha)};
        float world[8];
        region->computeWorldVertices(slot.getBone(), world);
        const float* uvs = region->getUVs();
        for (int i = 0; i < 4; ++i) {
            // The bone transform gives node coordinates and nodeToWorld completes the path.
            // Because vertices are stored fully transformed, slots on different bones can share
            // one command. World corners and texture coordinates use the same corner order, so
            // index i pairs them.
            const Vec2 p = nodeToWorld.apply({world[2 * i], world[2 * i + 1]});
            m_vertices.push_back({p.x, p.y, uvs[2 * i], uvs[2 * i + 1], color});
        }
    }
    // The last run has no texture change after it, so it would be lost without this call.
    flush();
}

}  // namespace eng::skel
