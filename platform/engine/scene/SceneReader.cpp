// The scene loader: file, parse, build, layout.
#include "engine/scene/SceneReader.h"

#include "BuiltinReaders.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/NodeReaderRegistry.h"
#include "engine/scene/SceneParser.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/LayoutPass.h"

#include <unordered_map>
#include <vector>

namespace eng {
namespace {

// Finds a custom class without a reader before anything is built (no pictures loaded for a refused file).
bool checkReaders(const SceneNodeDesc& desc, std::string& error) {
    // The parent is tested before its children, so the error names the first unregistered class in
    // document order. Registration is all this proves: a registered factory can still give no
    // reader, which buildNode checks again.
    if (desc.type == SceneNodeType::Custom && !NodeReaderRegistry::isRegistered(desc.className)) {
        error = desc.path + ": no reader registered for class \"" + desc.className + "\"";
        return false;
    }
    for (const SceneNodeDesc& child : desc.children) {
        if (!checkReaders(child, error)) return false;
    }
    return true;
}

// Builds the nodes of one document and lays them out once loaded. Plain nodes (from custom readers)
// cannot carry a layout rule, so the builder keeps their rules for the load-time pass.
class SceneBuilder {
public:
    // The document is held by reference, and m_plainRules points at layout rules inside it, so it
    // must outlive the builder.
    explicit SceneBuilder(const SceneDocument& document) : m_document(document) {}

    Result<Node*> build() {
        std::string error;
        if (!checkReaders(m_document.root, error)) return Error{error};
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        for (const std::string& sheet : m_document.sheets) {
            // A sheet already in the cache is skipped, so two scenes that share one add it once.
            // Sheets come before the nodes so that their frames are there when the readers run.
            if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);
        }
        Node* root = buildNode(m_document.root, error);
        if (root == nullptr) return Error{error};
        return root;
    }

    // The root against `*parentSize` (when given), every node below against its parent.
    void layOut(Node* node, const Size* parentSize) {
        // A node gets its own rule before its children are visited, because they are measured
        // against its content size. With a null size the node keeps the size it has, and its
        // children are still laid out against that.
        if (parentSize != nullptr) {
            auto plain = m_plainRules.find(node);
            if (plain != m_plainRules.end())
                ui::applyLayoutRule(node, *plain->second, *parentSize);
            else
                ui::applyLayoutRule(node, *parentSize);
        }
        // Iterating over a retained copy keeps the loop valid even if laying out a child changes
        // the parent's child list.
        const std::vector<RefPtr<Node>> children(node->getChildren().begin(), node->getChildren().end());
        for (const RefPtr<Node>& child : children) layOut(child.get(), &node->getContentSize());
    }

private:
    Node* buildNode(const SceneNodeDesc& desc, std::string& error) {
        NodeReader* reader = nullptr;
        if (desc.type == SceneNodeType::Custom) {
            reader = NodeReaderRegistry::readerFor(desc.className);
            if (reader == nullptr) {
                error = desc.path + ": the factory of class \"" + desc.className + "\" gave no reader";
                return nullptr;
            }
        } else {
            reader = detail::builtinReader(desc.type);
        }
        // The RefPtr keeps the node alive while its subtree is built, and drops that hold on every
        // early return.
        RefPtr<Node> node(reader->createNode(desc));
        if (!node) {
            error = desc.path + ": the reader refused the node";
            return nullptr;
        }
        // Layoutable nodes stay out of the map, and layOut then calls the overload that takes no
        // rule for them.
        if (!desc.layout.empty() && dynamic_cast<ui::Layoutable*>(node.get()) == nullptr)
            m_plainRules[node.get()] = &desc.layout;
        for (const SceneNodeDesc& childDesc : desc.children) {
            Node* child = buildNode(childDesc, error);
            // The error was already set where the failure happened, with the path of that node, so
            // it passes up unchanged. One bad node abandons the whole tree.
            if (child == nullptr) return nullptr;
            node->addChild(child, childDesc.z);
        }
        return node.get();  // still autoreleased by its reader
    }

    const SceneDocument& m_document;
    // The keys are raw pointers that retain nothing. Use them only while the built tree lives, and
    // call layOut on the same builder that ran build.
    std::unordered_map<const Node*, const ui::LayoutRule*> m_plainRules;
};

}  // namespace

Result<Node*> SceneReader::buildDocument(const SceneDocument& document) {
    // The temporary builder takes its map of plain rules with it, so a caller who lays out this
    // tree later no longer has those rules from here.
    return SceneBuilder(document).build();
}

Node* SceneReader::createNodeWithData(std::string_view bytes, const std::string& fileName) {
    const Result<SceneDocument> parsed = parseSceneDocument(bytes);
    if (!parsed) {
        engineLog("SceneReader: '%s' refused: %s", fileName.c_str(), parsed.error().c_str());
        return nullptr;
    }
    SceneBuilder builder(*parsed);
    const Result<Node*> built = builder.build();
    if (!built) {
        engineLog("SceneReader: '%s' refused: %s", fileName.c_str(), built.error().c_str());
        return nullptr;
    }
    Node* root = *built;
    const Size visible = Director::getInstance()->getVisibleSize();
    // A visible size with a zero side, such as 0 x 720, counts as no screen: the root's rule is
    // skipped, while the nodes below are still laid out against their parents.
    const bool hasScreen = visible.width > 0.f && visible.height > 0.f;
    builder.layOut(root, hasScreen ? &visible : nullptr);
    return root;
}

Node* SceneReader::createNodeWithFile(const std::string& fileName) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    if (path.empty()) {
        engineLog("SceneReader: '%s' not found on the search paths", fileName.c_str());
        return nullptr;
    }
    const std::string bytes = files->getDataFromFile(path);
    if (bytes.empty()) {
        engineLog("SceneReader: '%s' refused: empty or unreadable", fileName.c_str());
        return nullptr;
    }
    return createNodeWithData(bytes, fileName);
}

}  // namespace eng
