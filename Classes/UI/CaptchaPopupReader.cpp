// The gate file's custom nodes load as plain nodes carrying their stored properties.
#include "Classes/UI/CaptchaPopupReader.h"

#include "engine/core/Node.h"

CaptchaPopupReader* CaptchaPopupReader::ms_instance = nullptr;

CaptchaPopupReader* CaptchaPopupReader::getInstance() {
    if (ms_instance == nullptr) ms_instance = new CaptchaPopupReader();
    return ms_instance;
}

void CaptchaPopupReader::purge() {
    delete ms_instance;
    ms_instance = nullptr;
}

eng::Node* CaptchaPopupReader::createNode(const eng::SceneNodeDesc& desc) {
    eng::Node* node = eng::Node::create();
    if (node != nullptr) applyNodeProperties(node, desc);
    return node;
}
