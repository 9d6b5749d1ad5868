// Text contrast: every label of every scene file against what is drawn behind it, and the selector's
// day names against their pills, so that a child (and a parent in the morning light) can read them.
#include "PackCheck.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tovo::packcheck {
namespace {

using eng::Node;

// WCAG 2 contrast ratios: small text needs 4.5:1, large bold text 3:1. Large bold here is a bold face
// at 32 design points or more (about 18 density-independent pixels on a 360-dp-wide phone).
constexpr double kSmallTextRatio = 4.5;
constexpr double kLargeTextRatio = 3.0;
constexpr float kLargeBoldPoints = 32.f;
// The ratio a label must keep against 90 % of the pixels behind it (outlines and highlights may dip).
constexpr double kBackgroundShare = 0.9;

double channel(uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const uint8_t* rgb) {
    return 0.2126 * channel(rgb[0]) + 0.7152 * channel(rgb[1]) + 0.0722 * channel(rgb[2]);
}

double ratio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string formatRatio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", value);
    return text;
}

bool isLargeBold(const eng::Label& label) {
    return label.getFontFile().find("Bold") != std::string::npos && label.getFontSize() >= kLargeBoldPoints;
}

bool shownInTree(const Node* node) {
    for (; node != nullptr; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void collectLabels(Node* node, std::vector<eng::Label*>& labels) {
    if (auto* label = dynamic_cast<eng::Label*>(node)) labels.push_back(label);
    for (Node* child : node->getChildren()) collectLabels(child, labels);
}

// The share of the pixels in the label's box (frame rows top to bottom, one pixel per design point) that
// the text colour stands out from at least this much.
double contrastBehind(const eng::Image& frame, const eng::Label& label) {
    const eng::Size size = label.getContentSize();
    const eng::Vec2 a = label.convertToWorldSpace({0.f, 0.f});
    const eng::Vec2 b = label.convertToWorldSpace({size.width, size.height});
    const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x))));
    const int x1 = std::min(frame.width, int(std::ceil(std::max(a.x, b.x))));
    const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y))));
    const int y1 = std::min(frame.height, int(std::ceil(std::max(a.y, b.y))));
    const eng::Color4B colour = label.getTextColor();
    const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    const double text = luminance(rgb);
    std::vector<double> ratios;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ratios.push_back(ratio(text, luminance(frame.pixel(x, frame.height - 1 - y))));
    if (ratios.empty()) return 0.0;
    const size_t at = size_t(double(ratios.size() - 1) * (1.0 - kBackgroundShare));
    std::nth_element(ratios.begin(), ratios.begin() + long(at), ratios.end());
    return ratios[at];
}

void checkSceneFile(const std::string& file, bool centred, Report& report) {
    eng::RefPtr<Node> root(eng::SceneReader::createNodeWithFile(file));
    if (!root) return;  // the scene check names a file that does not load
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    eng::RefPtr<Node> holder(Node::create());
    holder->setContentSize(visible);
    if (centred) root->setPosition({visible.width * 0.5f, visible.height * 0.5f});
    holder->addChild(root.get());

    std::vector<eng::Label*> labels;
    collectLabels(root.get(), labels);
    std::vector<eng::Label*> shown;
    for (eng::Label* label : labels)
        if (shownInTree(label) && !label->getString().empty()) shown.push_back(label);
    // The background alone: every label hidden while the frame is drawn.
    for (eng::Label* label : shown) label->setVisible(false);
    eng::GLFrameRenderer::getInstance()->drawFrame(holder.get());
    const eng::Image frame = eng::screenshot::readFramebuffer(eng::Renderer::getInstance()->screenViewport());
    for (eng::Label* label : shown) label->setVisible(true);
    if (frame.empty()) {
        report.fail(file, "could not be drawn to measure its text contrast");
        return;
    }
    for (const eng::Label* label : shown) {
        report.checked();
        const std::string name = label->getParent() ? label->getParent()->getName() : "?";
        if (!label->getFontFile().starts_with("fonts/"))
            report.fail(file, "'" + name + "' is not set in a font of the pack (fonts/...)");
        const double needed = isLargeBold(*label) ? kLargeTextRatio : kSmallTextRatio;
        const double found = contrastBehind(frame, *label);
        if (found < needed)
            report.fail(file, "'" + name + "' text contrast " + formatRatio(found) + ", needs " +
                                  formatRatio(needed));
    }
}

struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// The regions of an atlas written by the skeleton stage: "region NAME X Y W H" lines below one page.
std::map<std::string, Region> atlasRegions(const std::string& text) {
    std::map<std::string, Region> regions;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name;
        Region r;
        if (words >> kind >> name >> r.x >> r.y >> r.w >> r.h && kind == "region") regions[name] = r;
    }
    return regions;
}

// A day name on its pill: the pill's colour is the commonest in the middle band of the picture (inside
// the border), the text's the one that stands out from it most.
double pillContrast(const eng::Image& page, const Region& r) {
    std::map<uint32_t, int> counts;
    std::vector<const uint8_t*> band;
    for (int y = r.y + r.h * 3 / 10; y < r.y + r.h * 7 / 10; ++y)
        for (int x = r.x + r.w * 15 / 100; x < r.x + r.w * 85 / 100; ++x) {
            if (x < 0 || y < 0 || x >= page.width || y >= page.height) continue;
            const uint8_t* p = page.pixel(x, y);
            if (p[3] < 250) continue;
            band.push_back(p);
            ++counts[(uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]];
        }
    if (counts.empty()) return 0.0;
    const uint32_t fill = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
    const uint8_t fillRgb[3] = {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)};
    const double pill = luminance(fillRgb);
    double best = 1.0;
    for (const uint8_t* p : band) best = std::max(best, ratio(pill, luminance(p)));
    return best;
}

void checkDayNames(Report& report) {
    const std::string atlasFile = "spine/00-screen.atlas";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (files->fullPathForFilename(atlasFile).empty()) return;  // the skeleton check names it
    const std::map<std::string, Region> regions = atlasRegions(files->getDataFromFile(atlasFile));
    const eng::Result<eng::Image> page = eng::loadImageFile("spine/00-screen.png");
    if (!page) return;
    for (const char* language : {"ru", "en"})
        for (int day = 1; day <= 7; ++day) {
            report.checked();
            const std::string name = std::string("day-") + language + "-" + std::to_string(day);
            const auto found = regions.find(name);
            if (found == regions.end()) {
                report.fail(atlasFile, "no day name '" + name + "'");
                continue;
            }
            // The names are about 21 design points: small text.
            const double contrast = pillContrast(*page, found->second);
            if (contrast < kSmallTextRatio)
                report.fail(atlasFile, "'" + name + "' text contrast " + formatRatio(contrast) + ", needs " +
                                           formatRatio(kSmallTextRatio));
        }
}

}  // namespace

void checkContrast(Report& report) {
    eng::GLFrameRenderer::install();
    std::vector<std::string> scenes;
    const std::filesystem::path res =
        std::filesystem::path(eng::FileUtils::getInstance()->getResourceRoot()) / "res";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(res, error))
        if (entry.path().extension() == ".csb") scenes.push_back(entry.path().filename().string());
    std::sort(scenes.begin(), scenes.end());
    // The parental gate is shown centred on the selector.
    for (const std::string& file : scenes) checkSceneFile(file, file == "CaptchaPopup.csb", report);
    checkDayNames(report);
}

}  // namespace tovo::packcheck
