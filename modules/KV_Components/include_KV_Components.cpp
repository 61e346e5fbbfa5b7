// Unity source of the KV module: every .cpp of the module is compiled through this file.
#include "KV_Components.h"

#include "looks/KV_SimpleDropdownLook.cpp"
#include "looks/KV_SimpleButtonLook.cpp"
#include "looks/KV_FontDaysOne.cpp"
#include "components/KV_BasicSlider.cpp"
#include "components/KV_OverlayPanel.cpp"
#include "components/KV_ComponentWrapper.cpp"
#include "xml/KV_XmlGuard.cpp"
#include "presets/KV_PresetPrompts.cpp"
#include "presets/KV_PresetFiles.cpp"
#include "presets/KV_PresetSelector.cpp"
