/*
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 KV_Components
  vendor:             Korvane
  version:            1.2.1
  name:               KV Components
  description:        Korvane's reusable plug-in components: preset browser, looks, font and DSP helpers
  license:            GPL-3.0
  minimumCppStandard: 17

  dependencies:       juce_core, juce_events, juce_data_structures, juce_graphics, juce_gui_basics, juce_audio_basics, juce_audio_processors

 END_JUCE_MODULE_DECLARATION
*/

#pragma once
#define KV_COMPONENTS_H_INCLUDED

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/KV_LogNormRange.h"
#include "params/KV_MetaParameter.h"
#include "dsp/KV_CircularBuffer.h"
#include "looks/KV_PathData.h"
#include "looks/KV_SimpleDropdownLook.h"
#include "looks/KV_SimpleButtonLook.h"
#include "looks/KV_FontDaysOne.h"
#include "components/KV_BasicSlider.h"
#include "components/KV_OverlayPanel.h"
#include "components/KV_ComponentWrapper.h"
#include "xml/KV_XmlGuard.h"
#include "xml/KV_XmlFiles.h"
#include "presets/KV_PresetPrompts.h"
#include "presets/KV_PresetFiles.h"
#include "presets/KV_PresetScan.h"
#include "presets/KV_PresetSelector.h"
