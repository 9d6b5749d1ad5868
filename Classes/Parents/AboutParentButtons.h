// The grown-ups' two buttons on About: the captions switch and the way to the week page, stacked over
// the empty middle of the other-apps strip. Main thread only.
#pragma once

namespace eng {
class Node;
}

// Adds both buttons to About's `layout`, in a holder laid out by the strip's rule; `level` is About
// itself, which the week page covers. A layout without the strip gets the buttons at the foot of the
// screen. Nothing is logged either way.
void addAboutParentButtons(eng::Node* level, eng::Node* layout);
