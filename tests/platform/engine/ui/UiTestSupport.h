// Shared fixture of the widget and scene-loader tests: a headless GL context (Mesa's software
// renderer), a running scene to put nodes on, touches fed through the event dispatcher, pictures
// written to a temporary resource folder, and frames drawn and read back.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "tests/support/GLTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovo::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the director's view a frame of `frame` pixels at the 640-wide design resolution (fixed
    // width), so the visible size is 640 x ceil(frame height * 640 / frame width).
    void useScreen(const eng::Size& frame);
    // Adds `node` to the running scene.
    void show(eng::Node* node);
    eng::Scene* scene() const { return m_scene.get(); }

    // Touch `id` at design points.
    void touchBegan(const eng::Vec2& at, int id = 1);
    void touchMoved(const eng::Vec2& at, int id = 1);
    void touchEnded(const eng::Vec2& at, int id = 1);
    void touchCancelled(const eng::Vec2& at, int id = 1);
    void tap(const eng::Vec2& at, int id = 1);
    // A drag from `from` to `to` in `steps` moves, one frame apart.
    void drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 10);

    // A PNG of one colour written below the resource folder (which is on the search paths); answers
    // the name to load it by.
    std::string writePicture(const std::string& name, int width, int height, eng::Color4B color);
    // A file below the resource folder.
    std::string writeResource(const std::string& name, const std::string& bytes);

    // Draws the running scene as the whole frame and reads it back.
    eng::Image drawFrame();
    // The pixel at design point (x, y) of a frame read back.
    static eng::Color4B at(const eng::Image& frame, float x, float y);

    TempDir m_resources;

private:
    eng::RefPtr<eng::Scene> m_scene;
    std::vector<std::string> m_savedSearchPaths;
};

}  // namespace tovo::test
