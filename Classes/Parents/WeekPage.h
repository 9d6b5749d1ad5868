// The week page, opened from About behind the parental gate: the seven days of the current week (Monday
// first in Russian, Sunday first in English), each with its animal, marked where a programme was played
// to its end that day. A full-screen panel over About; its close button or the back key closes it.
// Main thread only.
#pragma once

#include <string>

#include "engine/ui/Layout.h"
#include "engine/ui/LayoutPass.h"

class WeekPage : public eng::ui::Layout, public eng::ui::VisibleSizeFollower {
public:
    static constexpr const char* kName = "week-page";

    // The page over the visible area (`origin`, `size`), written in `fontFile` (empty: the default
    // font). Autoreleased.
    static WeekPage* create(const eng::Vec2& origin, const eng::Size& size, const std::string& fontFile);
    // Opens the page on `level` (above everything on it) unless it is open already.
    static void openOn(eng::Node* level, const std::string& fontFile);
    // Closes the page open on `level`; false when none is open.
    static bool closeOn(eng::Node* level);

    // A turned screen: the page covers the new visible area and lays its rows out again for it.
    void onVisibleSizeChanged(const eng::Size& after) override;

protected:
    WeekPage() = default;

private:
    void build(const eng::Vec2& origin, const eng::Size& size);
    // The title, the seven rows and the close button over a page of `size`; `announce` traces what the
    // page shows ("week.show"), once per opening.
    void placeChildren(const eng::Size& size, bool announce);

    std::string m_fontFile;
};
