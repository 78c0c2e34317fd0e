#pragma once

#include <cstdint>
#include <vector>

#include "NPColor.h"
#include "NPVector2.h"
#include "NPVector3.h"

// The members, in file order, of the values that the higher libraries keep
// in their files: layout units (GUI), font selector and drawing style (text
// drawing), outline information (sprites), frame references and key-frame
// data (GUI). The types themselves belong to those libraries; each one
// either derives from its record here (the value helpers then take it as
// it is) or copies its members to and from the record around a call. The
// XML and binary forms of the records are in NPXmlHelper and NPBinHelper.

// One layout coordinate: a part k of a reference length plus b pixels.
struct NPGUIUnitForm
{
    float k = 0.0f;
    float b = 0.0f;
};

struct NPGUIUnitVec2Form
{
    NPGUIUnitForm x;
    NPGUIUnitForm y;
};

// Which font: XML names "face", "size", "outline", "artfile".
struct NPFontInfoForm
{
    uint32_t face = 0;
    int32_t size = 0;
    int32_t outline = 0;
    uint32_t artfile = 0;
};

// How to draw text. XML names: "DrawFlag", "HorzGrap", "VertGrap",
// "ShadowOrien", "ShadowWidth", "StrokeWidth"; the colours "NormalColor",
// "ShadowColor", "StrokeColor".
struct NPFontDrawForm
{
    uint32_t drawFlag = 0;
    int32_t horzGap = 0;
    int32_t vertGap = 0;
    NPColor normalColor;
    NPColor shadowColor;
    NPColor strokeColor;
    uint32_t shadowOrien = 0;
    uint32_t shadowWidth = 0;
    uint32_t strokeWidth = 0;
};

// A sprite's outline: XML children "Outline", "OutlineWidth", "OutlineColor".
struct NP2DSOLInfoForm
{
    bool outline = false;
    uint8_t outlineWidth = 0;
    NPColor outlineColor;
};

// A sprite frame named by the frame file's table index and the frame's id
// (0xFFFFFFFF each for none).
struct NPGUIFrameRefForm
{
    uint32_t fileIndex = 0xFFFFFFFFu;
    uint32_t frameId = 0xFFFFFFFFu;
};

struct NPGUIFrameRefWrapForm
{
    NPGUIFrameRefForm frame;
    NPColor color;
};

// A key-frame animation of a control: key frames in 33 ms ticks and one
// value per key in each animated array (empty when not animated).
struct NPGUIActorKeyDataForm
{
    bool soft = false;
    bool loop = false;
    std::vector<uint32_t> frames;
    std::vector<NPGUIUnitVec2Form> trans;
    std::vector<NPVector2> scale;
    std::vector<float> alpha;
    std::vector<NPColor> color;
    std::vector<NPVector3> angle;
};
