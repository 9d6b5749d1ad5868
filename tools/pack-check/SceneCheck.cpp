// The scene files with the nodes the levels look up, and every picture, frame and font they name.
#include "PackCheck.h"

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/SceneParser.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace tovo::packcheck {
namespace {

using eng::Node;

// Checks a fixed table of scene files for the nodes the levels look up and for the pictures, sheet
// frames and fonts the files name. For each row checkScenes reads the bytes, parses them into a
// description and builds a live node tree from the same bytes. The live tree answers for names,
// kinds and visibility; the description answers for resources, since it still holds the names as
// written. Problems go into the shared Report and the run carries on with the next row. The house
// ads' pictures and sheet come last.
enum class Kind { Any, Button, Text, Picture, ScrollView };
// Judged by the node's own visible flag straight after the build, before any level code has
// changed it. Any leaves the flag unchecked.
enum class Shown { Any, Visible, Hidden };

// One node a level looks up. `path` walks direct children ("a/b"); a step written "**name" finds the
// node anywhere below the previous one, as the levels that search the whole tree do.
struct NodeNeed {
    // Held as a bare pointer, so the text must outlive the row; the string literals in sceneTable
    // do.
    const char* path;
    Kind kind = Kind::Any;
    Shown shown = Shown::Any;
};

struct SceneRow {
    std::string file;
    std::vector<NodeNeed> nodes;
    bool grass = false;  // a weekday lawn: a "scene-front" row of grass pictures
};

std::vector<SceneRow> sceneTable() {
    std::vector<SceneRow> rows = {
        {"sc-bootscreen.csb", {{"sc-bootscreen-spine-node"}}},
        {"sc-00-selector.csb",
         {{"sc-001-about", Kind::Button}, {"sc-001-sound-on", Kind::Button}, {"sc-001-sound-off", Kind::Button},
          {"spine-node"}}},
        {"ScIngameMenuNode.csb",
         {{"sc-igm-panel"},
          {"sc-igm-panel/sc-igm-fwd-btn", Kind::Button},
          {"sc-igm-panel/sc-igm-prev-btn", Kind::Button},
          {"sc-igm-panel/sc-igm-hud-panel"},
          {"sc-igm-panel/sc-igm-hud-panel/sc-igm-home-btn", Kind::Button},
          {"sc-igm-panel/sc-igm-hud-panel/sc-igm-tr-back"},
          {"sc-igm-panel/sc-igm-hud-panel/sc-igm-tr-back/sc-igm-tr-lbl", Kind::Text},
          {"sc-igm-panel/sc-igm-hud-panel/sc-igm-play-btn", Kind::Button, Shown::Visible},
          {"sc-igm-panel/sc-igm-hud-panel/sc-igm-pause-btn", Kind::Button, Shown::Hidden}}},
        {"CaptchaPopup.csb",
         {{"captcha-popup-bkg"},
          {"captcha-popup-panel"},
          {"captcha-popup-panel/eqautionLabel", Kind::Text},
          {"captcha-popup-panel/answer-btn-0", Kind::Button},
          {"captcha-popup-panel/answer-btn-1", Kind::Button},
          {"captcha-popup-panel/answer-btn-2", Kind::Button},
          {"captcha-popup-panel/answer-btn-3", Kind::Button}}},
        {"sc-about.csb",
         {{"layout"},
          {"layout/**close-btn", Kind::Button},
          {"layout/**rate-btn", Kind::Button},
          {"layout/crosspromo-scrollview", Kind::ScrollView},
          {"layout/crosspromo-scrollview/**crosspromo-btn-1", Kind::Button},
          {"layout/crosspromo-scrollview/**crosspromo-btn-2", Kind::Button},
          {"layout/crosspromo-scrollview/**crosspromo-btn-3", Kind::Button},
          {"layout/**other-apps-label", Kind::Text},
          {"layout/**rate-label", Kind::Text},
          {"layout/**concept-label", Kind::Text},
          {"layout/**concept-name-label", Kind::Text},
          {"layout/**illustration-label", Kind::Text},
          {"layout/**illustration-name-label", Kind::Text},
          {"layout/**programming-label", Kind::Text},
          {"layout/**programming-name-label", Kind::Text},
          {"layout/**animation-label", Kind::Text},
          {"layout/**animation-name-label", Kind::Text},
          {"layout/**music-label", Kind::Text},
          {"layout/**music-name-label", Kind::Text},
          {"layout/**reader-label", Kind::Text},
          {"layout/**reader-name-label", Kind::Text}}},
    };
    // Each name becomes a row of its own, "sc-01-cat" giving "sc-01-cat.csb", with the same three
    // nodes. The closing true makes checkNodes look for grass pictures too.
    for (const char* level :
         {"sc-01-cat", "sc-02-rabbit", "sc-03-fox", "sc-04-koala", "sc-05-panda", "sc-06-dog", "sc-07-tiger"})
        rows.push_back({std::string(level) + ".csb", {{"bkg-wall", Kind::Picture}, {"spine-node"}, {"scene-front"}}, true});
    return rows;
}

// Pictures the house ads load by name (not through a scene file).
constexpr const char* kAdPictures[] = {"txtres/ads/ads-level-end.jpg", "txtres/ads/ads-level-start.jpg"};
constexpr const char* kAdSheet = "txtres/scenes/sc-about.plist";
constexpr const char* kAdCloseFrame = "about-close-btn.png";

Node* walk(Node* root, const std::string& path) {
    Node* node = root;
    size_t start = 0;
    while (node != nullptr && start <= path.size()) {
        size_t end = path.find('/', start);
        // The last step has no slash after it, so its end is set to the path's length. Start then
        // becomes length + 1 and the loop stops: for "a/b" it goes 0, 2, 4. Left at npos, adding 1
        // would wrap to 0 and the walk would start over.
        if (end == std::string::npos) end = path.size();
        std::string step = path.substr(start, end - start);
        node = step.starts_with("**") ? node->findDescendantByName(step.substr(2)) : node->getChildByName(step);
        start = end + 1;
    }
    return node;
}

// A sprite whose picture did not load may still exist as a node, so a width and height above zero
// are required as well. A null node gives false, because the cast passes null through.
bool hasPicture(Node* node) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    return sprite != nullptr && sprite->getContentSize().width > 0.f && sprite->getContentSize().height > 0.f;
}

// Supplies the words for the "is not ..." message. Any ends at the general wording, though
// checkNodes does not ask for it, since isKind accepts every node for that kind.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Button: return "a button";
        case Kind::Text: return "a text";
        case Kind::Picture: return "a picture";
        case Kind::ScrollView: return "a scroll view";
        case Kind::Any: break;
    }
    return "a node";
}

// The casts also accept classes derived from the wanted one. Any falls out of the switch to the
// final true.
bool isKind(Node* node, Kind kind) {
    switch (kind) {
        case Kind::Button: return dynamic_cast<eng::ui::Button*>(node) != nullptr;
        case Kind::Text: return dynamic_cast<eng::ui::Text*>(node) != nullptr;
        case Kind::Picture: return hasPicture(node);
        case Kind::ScrollView: return dynamic_cast<eng::ui::ScrollView*>(node) != nullptr;
        case Kind::Any: break;
    }
    return true;
}

// Reports at most one problem per need, in the order missing, wrong kind, wrong visibility. The
// null test has to come first because the visibility test dereferences the node.
void checkNodes(const SceneRow& row, Node* root, Report& report) {
    for (const NodeNeed& need : row.nodes) {
        report.checked();
        Node* node = walk(root, need.path);
        if (node == nullptr) {
            report.fail(row.file, std::string("no node '") + need.path + "'");
        } else if (!isKind(node, need.kind)) {
            report.fail(row.file, std::string("'") + need.path + "' is not " + kindName(need.kind));
        } else if (need.shown != Shown::Any && node->isVisible() != (need.shown == Shown::Visible)) {
            // Reached when the flag and the wish differ. The pause button asks for Hidden, so the
            // wished flag is false and a visible button is reported.
            report.fail(row.file, std::string("'") + need.path + "' should be " +
                                      (need.shown == Shown::Visible ? "shown" : "hidden") + " at first");
        }
    }
    if (!row.grass) return;
    // The actor layer makes every "scene-front/grass-DD" picture tappable by its pixels.
    static const std::regex grassName("grass-[[:digit:]][[:digit:]]");
    int blades = 0;
    // Without a "scene-front" node the count stays at 0, so the row gets two problems: the missing
    // node from the loop above and the missing grass below.
    if (Node* front = root->getChildByName("scene-front")) {
        for (Node* child : front->getChildren()) {
            // The whole name has to match: "grass-07" does, while "grass-7" and "grass-071" are
            // passed over without a problem.
            if (!std::regex_match(child->getName(), grassName)) continue;
            // Counted before the picture test, so a lawn whose only blade is not a picture gets
            // that one problem and not "no grass pictures" as well.
            ++blades;
            if (!hasPicture(child)) report.fail(row.file, "grass '" + child->getName() + "' is not a picture");
        }
    }
    // The lawn adds one to the count of checks, however many blades it has.
    report.checked();
    if (blades == 0) report.fail(row.file, "no grass pictures 'grass-DD' in 'scene-front'");
}

void checkSource(const std::string& file, const eng::ui::ImageSource& source, const std::string& where,
                 Report& report) {
    // An empty source means that the scene names no picture here, so it is neither counted nor
    // reported.
    if (source.empty()) return;
    report.checked();
    if (source.kind == eng::ui::ImageSource::Kind::File) {
        // A picture of its own is really loaded, so a damaged one is reported too. A sheet frame
        // is just looked up in the cache: nothing here loads a sheet, so its frames must already
        // be there by this point.
        if (!eng::loadImageFile(source.name)) report.fail(file, where + ": picture '" + source.name + "' does not load");
    } else if (eng::SpriteFrameCache::getInstance()->findSpriteFrame(source.name) == nullptr) {
        report.fail(file, where + ": no sheet frame '" + source.name + "'");
    }
}

void checkFont(const std::string& file, const std::string& font, const std::string& where, Report& report) {
    if (font.empty()) return;
    report.checked();
    // Tests that the font can be found on the search paths, without opening it.
    if (!eng::FileUtils::getInstance()->isFileExist(font)) report.fail(file, where + ": no font '" + font + "'");
}

// Every picture, frame and font a scene file names must exist: the loader only logs a missing one.
void checkResources(const std::string& file, const eng::SceneNodeDesc& node, Report& report) {
    // The branch is picked at compile time from the type of the node's properties. A type with no
    // branch compiles to nothing and passes unnoticed, so a new kind of node that names resources
    // needs a branch of its own.
    std::visit(
        [&](const auto& props) {
            using T = std::decay_t<decltype(props)>;
            if constexpr (std::is_same_v<T, eng::ScenePictureProps>) {
                checkSource(file, props.image, node.path, report);
            } else if constexpr (std::is_same_v<T, eng::SceneButtonProps>) {
                // Each button state has its own source and is counted by itself; a state left
                // empty is skipped in checkSource.
                checkSource(file, props.normal, node.path, report);
                checkSource(file, props.pressed, node.path, report);
                checkSource(file, props.disabled, node.path, report);
                if (props.title) checkFont(file, props.title->font, node.path, report);
            } else if constexpr (std::is_same_v<T, eng::SceneTextProps>) {
                checkFont(file, props.style.font, node.path, report);
            } else if constexpr (std::is_same_v<T, eng::ScenePanelProps> || std::is_same_v<T, eng::SceneScrollViewProps>) {
                // Panels and scroll views share this branch because both keep their picture under
                // the same member names.
                checkSource(file, props.background.image, node.path, report);
            }
        },
        node.props);
    // Goes down through the whole description, so nodes that no level looks up have their
    // resources checked as well.
    for (const eng::SceneNodeDesc& child : node.children) checkResources(file, child, report);
}

}  // namespace

void checkScenes(Report& report) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const SceneRow& row : sceneTable()) {
        report.checked();
        // The path is looked up first, so a file that cannot be found is not read at all. A file
        // that exists but has no content also gives an empty string and is reported as missing.
        const std::string bytes = files->fullPathForFilename(row.file).empty() ? "" : files->getDataFromFile(row.file);
        if (bytes.empty()) {
            report.fail(row.file, "missing");
            continue;
        }
        // Parsed separately from the build because the result carries an error text for the
        // report, while the reader's answer is tested just for null. Its root is also what
        // checkResources walks later.
        const eng::Result<eng::SceneDocument> parsed = eng::parseSceneDocument(bytes);
        if (!parsed) {
            report.fail(row.file, "refused by the scene loader: " + parsed.error());
            continue;
        }
        // Holds the built tree for this turn of the loop, so the bare pointer handed to checkNodes
        // stays valid during the call.
        eng::RefPtr<Node> root(eng::SceneReader::createNodeWithData(bytes, row.file));
        if (!root) {
            report.fail(row.file, "does not build");
            continue;
        }
        checkNodes(row, root.get(), report);
        checkResources(row.file, parsed->root, report);
    }
    for (const char* picture : kAdPictures) {
        report.checked();
        if (!eng::loadImageFile(picture)) report.fail(picture, "house-ad picture does not load");
    }
    report.checked();
    // The sheet has to be in the cache before its frame can be looked up. If loading fails the
    // lookup is skipped, so the pair counts as one check with at most one problem.
    if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAdSheet))
        report.fail(kAdSheet, "sheet does not load");
    else if (eng::SpriteFrameCache::getInstance()->findSpriteFrame(kAdCloseFrame) == nullptr)
        report.fail(kAdSheet, std::string("no frame '") + kAdCloseFrame + "'");
}

}  // namespace tovo::packcheck
