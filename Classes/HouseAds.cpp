// The house ads: the promotion table, the day stamps and the full-screen ad.
#include "Classes/HouseAds.h"

#include "Classes/AdsLinks.h"  // the two links, generated from build settings

#include <memory>

#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutPass.h"
#include "helpers/svh-utils/NodeUtils.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "helpers/svh-utils/TimeHelper.h"

// Finds the promotion of a level, limits each kind of ad to one showing a day, and covers a scene
// with the picture. The functions are made to be used in turn: getAdsRecord gives the record,
// takeAdsDayStamp says whether it is due, and showHouseAd displays it and carries the name of the
// level to open afterwards. The map stays empty until the first getAdsRecord, so look levels up
// through that function and not in the map itself. Both ways out of the ad, the link and the close
// button, lead to the same target level.
std::map<std::string, TAdsRecord*> g_adsMap;

namespace {

constexpr int kAdsZOrder = 1000000001;  // one above the in-game menu
constexpr const char* kCloseSheet = "txtres/scenes/sc-about.plist";
constexpr const char* kCloseFrame = "about-close-btn.png";
constexpr float kHideSeconds = 0.3f;

// The pages alternate through the week: days 1, 3, 5 and 7 get the course page, days 2, 4 and 6
// the site page. The flag decides when a page is shown, not the picture's file name: the course
// page is the start ad.
void fillAdsMap() {
    // The two records live as long as the process, like the map.
    static TAdsRecord coursePageRecord{true, "txtres/ads/ads-level-end.jpg", kAdsCourseLink};
    static TAdsRecord sitePageRecord{false, "txtres/ads/ads-level-start.jpg", kAdsSiteLink};
    TAdsRecord* coursePage = &coursePageRecord;
    TAdsRecord* sitePage = &sitePageRecord;
    g_adsMap["sc-01-cat"] = coursePage;
    g_adsMap["sc-02-rabbit"] = sitePage;
    g_adsMap["sc-03-fox"] = coursePage;
    g_adsMap["sc-04-koala"] = sitePage;
    g_adsMap["sc-05-panda"] = coursePage;
    g_adsMap["sc-06-dog"] = sitePage;
    g_adsMap["sc-07-tiger"] = coursePage;
}

// Claims every touch that reaches `layer`, so that nothing under it (the menu, the grass) answers.
void swallowAllTouches(eng::Node* layer) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               layer);
}

// The ad's black layer over the whole visible area. It places its picture (centred, shrunk to the
// screen's height when taller) and its close button (near the top right corner) itself, and again when
// a turned screen changes the visible area while the ad is up.
class AdsLayer : public eng::LayerColor, public eng::ui::VisibleSizeFollower {
public:
    static AdsLayer* create(const eng::Size& size) {
        return eng::initAutoreleased(new AdsLayer(), &AdsLayer::initWithColor, eng::Color4B{0, 0, 0, 255},
                                     size.width, size.height);
    }

    void place(eng::Sprite* picture, eng::Node* close) {
        m_picture = picture;
        m_close = close;
        placeChildren();
    }

    void onVisibleSizeChanged(const eng::Size& after) override {
        setContentSize(after);
        placeChildren();
    }

private:
    AdsLayer() = default;

    void placeChildren() {
        if (m_picture != nullptr) {
            NodeUtils::setPosRelative(m_picture, 50.f, 50.f);
            const float height = m_picture->getContentSize().height;
            const float screenHeight = getContentSize().height;
            m_picture->setScale(height > screenHeight ? screenHeight / height : 1.f);
        }
        if (m_close != nullptr) NodeUtils::setPosRelative(m_close, 90.f, 90.f);
    }

    // Children of this layer, so they live while it does.
    eng::Sprite* m_picture = nullptr;
    eng::Node* m_close = nullptr;
};

}  // namespace

TAdsRecord* getAdsRecord(const std::string& levelName) {
    if (g_adsMap.empty()) fillAdsMap();
    // Uses find, not operator[], so that asking for a level without an ad, such as "sc-about",
    // does not insert a null entry.
    const auto found = g_adsMap.find(levelName);
    return found == g_adsMap.end() ? nullptr : found->second;
}

int getAdsDayStamp() {
    // tm_wday runs from 0 to 6, so adding 1 keeps 0 from standing for a day: Wednesday is 3 + 1 =
    // 4.
    return TimeHelper::GetNow().tm_wday + 1;
}

// Not a pure query: a true answer uses up the day, so call it only when about to show the ad. The
// stamp belongs to the kind, not the level: on a Wednesday "sc-01-cat" stores 4 under
// "firstAdsDate" and gets true, and "sc-03-fox" then finds 4 and gets false.
bool takeAdsDayStamp(const TAdsRecord& record) {
    SettingsManager* settings = SettingsManager::getInstance();
    const char* key = record.atStart ? "firstAdsDate" : "endAdsDate";
    const int today = getAdsDayStamp();
    if (settings->getInt(key) == today) return false;
    settings->setInt(key, today);
    return true;
}

void spriteTouchListener(eng::Sprite* picture, std::function<void(eng::Sprite*, eng::Touch*)> callback) {
    if (!ENG_CHECK(picture != nullptr)) return;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Acts when the finger goes down, without waiting for its release. The callback is moved into
    // the listener because it is needed long after this function has returned.
    listener->onTouchBegan = [picture, callback = std::move(callback)](eng::Touch* touch, eng::Event*) {
        const bool hit = NodeUtils::spriteTouchTest(picture, touch, true);
        // The callback may remove the picture: nothing below touches it.
        if (hit && callback) callback(picture, touch);
        return hit;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               picture);
}

bool showHouseAd(eng::Node* scene, const eng::Size& visibleSize, const TAdsRecord& record,
                 AdsHandOver handOver) {
    if (!ENG_CHECK(scene != nullptr)) return false;
    eng::Sprite* picture = eng::Sprite::create(record.image);
    if (!picture || !picture->getTexture()) {
        // An empty black layer would hold the child back: no ad at all.
        eng::engineLog("HouseAds: picture '%s' did not load, no ad shown", record.image.c_str());
        return false;
    }

    AdsLayer* back = AdsLayer::create(visibleSize);
    back->setName("ads-layer");  // names for scripted sessions and tests; nothing looks them up
    // It stays at the screen's corner but swells and shrinks about its centre when closed.
    back->setIgnoreAnchorPointForPosition(true);
    back->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    scene->addChild(back, kAdsZOrder);
    // The picture's letterbox bands on a tall screen lie over the menu: they must not let taps through.
    swallowAllTouches(back);

    picture->setName("ads-picture");
    back->addChild(picture);

    auto exit = std::make_shared<const AdsHandOver>(std::move(handOver));
    auto claimed = [exit] { return !exit->claim || exit->claim(); };
    const std::string link = record.link;
    spriteTouchListener(picture, [back, link, exit, claimed](eng::Sprite*, eng::Touch*) {
        if (!claimed()) return;
        eng::Device::openURL(link);
        if (exit->go) exit->go();
        back->removeFromParentAndCleanup(true);
    });

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCloseSheet);
    const auto frame = eng::ui::ImageSource::frame(kCloseFrame);
    eng::ui::Button* close = eng::ui::Button::create(frame, frame, frame);
    close->setName("ads-close-btn");
    back->addChild(close);
    back->place(picture, close);
    close->addClickEventListener([back, exit, claimed](eng::Ref*) {
        if (!claimed()) return;
        NodeUtils::hideWithScale(back, eng::CallFunc::create([exit] {
                                     if (exit->go) exit->go();
                                 }),
                                 kHideSeconds, true);
    });
    return true;
}
