// The sound manager: plays, stops and tracks the game's sounds over the sound kit.
#include "helpers/sound/SoundFX_HSS.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JavaVM.h"
#include "engine/services/UserDefault.h"

namespace {

constexpr const char* kSoundEnabledKey = "SOUND_ENABLED";
constexpr unsigned kOutputFrequency = 44100;
constexpr unsigned kOutputBits = 16;
// With the copy flag the kit keeps its own data, so playFX can drop the file's bytes as soon as
// the sound is created.
constexpr unsigned kCreateFlags = hss::kSoundFromMemory | hss::kSoundCopyData;  // 5
// Starting paused gives playFX time to fill the tables, add the listener and set the loop before
// the channel can end.
constexpr unsigned kPlayFlags = hss::kPlayAnyFreeChannel | hss::kPlayPaused;    // 0x30000000

}  // namespace

SoundFX_HSS* SoundFX_HSS::ms_sharedInstance = nullptr;

// The pointer is set only after the constructor returns, so nothing the constructor runs may call
// this function: it would build a second manager, and so on without end.
SoundFX_HSS* getSoundManager() {
    if (SoundFX_HSS::ms_sharedInstance != nullptr) return SoundFX_HSS::ms_sharedInstance;
    auto* manager = new SoundFX_HSS();
    SoundFX_HSS::ms_sharedInstance = manager;
    return manager;
}

SoundFX_HSS::SoundFX_HSS() {
    m_speaker = hss::createSpeaker(eng::JniHelper::getJavaVM());
    if (m_speaker == nullptr) {
        eng::engineLog("sound: the sound kit has no speaker; no sound will play");
    } else if (!m_speaker->open(kOutputFrequency, kOutputBits, false, 0)) {
        // A manager without a speaker plays nothing and never touches one.
        eng::engineLog("sound: the speaker cannot be opened; no sound will play");
        // A null m_speaker is the one mark of having no sound; the methods that use the speaker
        // test for it first.
        delete m_speaker;
        m_speaker = nullptr;
    }
    // Comes after the speaker is set up, because both calls act on it. They are used instead of
    // setSfxEnabled so that launch does not write the switch back to the store.
    if (eng::UserDefault::getInstance()->getBoolForKey(kSoundEnabledKey, true))
        unmute();
    else
        mute();
}

SoundFX_HSS::~SoundFX_HSS() {
    // Closing the speaker stops its audio thread first, so no notification can arrive afterwards.
    delete m_speaker;
}

// ---- the sound switch -------------------------------------------------------------------------------

bool SoundFX_HSS::isSfxEnabled() {
    return eng::UserDefault::getInstance()->getBoolForKey(kSoundEnabledKey, true);
}

void SoundFX_HSS::setSfxEnabled(bool enabled) {
    eng::UserDefault::getInstance()->setBoolForKey(kSoundEnabledKey, enabled);
    if (enabled)
        unmute();
    else
        mute();
}

void SoundFX_HSS::mute() {
    // suspend() leaves this flag alone, so resume() can tell a switched-off manager from an app
    // that was merely in the background.
    m_muted = true;
    suspend();
}

void SoundFX_HSS::unmute() {
    // Must be cleared before resume(), which returns early while the flag is set.
    m_muted = false;
    resume();
}

void SoundFX_HSS::suspend() {
    if (m_speaker == nullptr) return;
    m_speaker->suspend();
    eng::trace::Event("sound.suspend");
}

void SoundFX_HSS::resume() {
    if (m_speaker == nullptr) return;
    // With the switch off the output stays halted, also when the app returns to the foreground.
    if (m_muted) return;
    m_speaker->resume();
    eng::trace::Event("sound.resume");
}

// ---- playing and stopping ---------------------------------------------------------------------------

void SoundFX_HSS::preloadFX(const char* /*name*/) {}

void SoundFX_HSS::stopAll() {}

// Every play creates a kit sound of its own, so the same name can sound several times at once,
// each under its own handle. The sound is released only after its channel has stopped, through
// m_deadSounds.
int SoundFX_HSS::playFX(const char* name, bool loop, bool isMusic) {
    if (m_muted) return 0;
    if (!ENG_CHECK(name != nullptr)) return 0;
    if (m_speaker == nullptr) return 0;
    releaseDeadSounds();

    const std::string path = std::string(isMusic ? "res/music/" : "res/sounds/") + name + ".ogg";
    hss::Sound* sound = nullptr;
    {
        const std::string bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
        if (!bytes.empty()) sound = m_speaker->createSound(bytes.data(), kCreateFlags, bytes.size(), path.c_str());
    }
    hss::Channel* channel = m_speaker->playSound(sound, kPlayFlags);
    if (channel == nullptr) {
        // The sound is in no table yet and no notification will come for it, so it must be
        // released here.
        if (sound != nullptr) m_speaker->releaseSound(sound);
        return 0;
    }

    unsigned int handle = ++m_lastHandle;
    if (handle == 0) handle = ++m_lastHandle;  // 0 means "no sound": skipped when the counter wraps
    {
        // Both tables are filled before the channel is unpaused. Otherwise a very short sound
        // could end first, and its notification would find no handle and leave the entries behind.
        std::lock_guard lock(m_mutex);
        m_channels[handle] = channel;
        m_soundHandles[sound] = handle;
    }
    sound->addListener(this, hss::kEventChannelStopped, nullptr);
    channel->setLoop(loop);
    if (isMusic) m_musicHandle = static_cast<int>(handle);
    eng::trace::Event("sound.play")
        .add("name", path)
        .add("handle", handle)
        .add("loop", loop)
        .add("music", isMusic);
    channel->unpause();  // only now may the channel end and notify
    return static_cast<int>(handle);
}

double SoundFX_HSS::getFXLength(const char* name) {
    if (!ENG_CHECK(name != nullptr)) return 0.0;
    if (m_speaker == nullptr) return 0.0;
    const std::string path = std::string("res/sounds/") + name + ".ogg";
    // The sound is created without the copy flag, so these bytes must stay alive until
    // releaseSound below.
    const std::string bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) return 0.0;
    // A sound over the caller's bytes is only checked, never played, and released at once.
    hss::Sound* sound =
        m_speaker->createSound(bytes.data(), hss::kSoundFromMemory, bytes.size(), path.c_str());
    if (sound == nullptr) return 0.0;
    const double seconds = sound->getDuration();
    m_speaker->releaseSound(sound);
    return seconds;
}

int SoundFX_HSS::playMusic(const char* name, bool loop) {
    return playFX(name, loop, true);
}

void SoundFX_HSS::stopMusic() {
    stopFX(&m_musicHandle);
}

// Reached from the game and from onChannelStopPlaying. On a requested stop the channel leaves the
// table, stop() triggers the notification, and the nested call finds no channel and returns. At a
// natural end the notification comes first, and the call it makes removes the channel and only
// traces the end.
void SoundFX_HSS::stopFX(int* handle) {
    if (!ENG_CHECK(handle != nullptr)) return;
    if (*handle == 0) return;
    const auto key = static_cast<unsigned int>(*handle);
    hss::Channel* channel = nullptr;
    {
        // Finding and erasing under one lock lets just one of two threads get the channel. The
        // lock must be gone before channel->stop(), whose notification takes the same
        // non-recursive mutex on this thread.
        std::lock_guard lock(m_mutex);
        const auto it = m_channels.find(key);
        if (it != m_channels.end()) {
            channel = it->second;
            m_channels.erase(it);
        }
    }
    *handle = 0;
    if (channel == nullptr) return;
    if (inStopNotification()) {
        // Called from the notification of this thread: the channel has stopped by itself.
        eng::trace::Event("sound.end").add("handle", key);
        return;
    }
    eng::trace::Event("sound.stop").add("handle", key);
    channel->stop();  // the kit notifies on this thread before it returns
    // The notification is over by now, so the sound it put on the dead list can be freed at once.
    releaseDeadSounds();
}

void SoundFX_HSS::onChannelStopPlaying(hss::Channel* channel, void* /*userData*/) {
    if (channel == nullptr) return;
    hss::Sound* sound = channel->getSound();
    unsigned int handle = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_soundHandles.find(sound);
        // Erasing the entry together with the push puts a sound on the dead list once; a repeated
        // notification finds nothing, keeps handle 0 and returns below.
        if (it != m_soundHandles.end()) {
            handle = it->second;
            m_soundHandles.erase(it);
            m_deadSounds.push_back(sound);  // the kit is still walking its listeners: freed later
        }
    }
    if (handle == 0) return;
    // The previous id is kept and put back at the end, so a notification nested in another does
    // not clear the outer one's mark.
    const std::thread::id outer = m_inStopNotification.exchange(std::this_thread::get_id());
    // stopFX zeroes only this copy. The game's own variable keeps the old number after a natural
    // end, and stopping it later finds no channel and just sets it to 0.
    int local = static_cast<int>(handle);
    stopFX(&local);
    m_inStopNotification.store(outer);
}

void SoundFX_HSS::releaseDeadSounds() {
    if (m_speaker == nullptr || inStopNotification()) return;
    std::vector<hss::Sound*> dead;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the shared list under a short lock, so the kit calls below run without
        // m_mutex.
        dead.swap(m_deadSounds);
    }
    for (hss::Sound* sound : dead) m_speaker->releaseSound(sound);
}

// ---- diagnostics ------------------------------------------------------------------------------------

bool SoundFX_HSS::isSounding(int handle) const {
    std::lock_guard lock(m_mutex);
    // An entry goes when stopFX takes the channel out, either on request or at the natural end, so
    // a looping sound counts until it is stopped.
    return handle != 0 && m_channels.count(static_cast<unsigned int>(handle)) > 0;
}

size_t SoundFX_HSS::getSoundingCount() const {
    std::lock_guard lock(m_mutex);
    return m_channels.size();
}
