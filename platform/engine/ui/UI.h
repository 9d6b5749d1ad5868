// Every widget header at once.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/LayoutRule.h"
#include "engine/ui/Picture.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
