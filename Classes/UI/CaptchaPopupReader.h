// The scene loader's reader for the parental gate's custom node class. Main thread.
#pragma once

#include "engine/scene/NodeReader.h"

// Builds the gate file's nodes of the class registered as "CaptchaPopupNodeReader": plain nodes with the
// stored properties.
class CaptchaPopupReader : public eng::NodeReader {
public:
    // The one reader, created on first use.
    static CaptchaPopupReader* getInstance();
    // Deletes the reader and clears the instance pointer (a later getInstance makes a new one).
    static void purge();

    eng::Node* createNode(const eng::SceneNodeDesc& desc) override;

private:
    static CaptchaPopupReader* ms_instance;
};
