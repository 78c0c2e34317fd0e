#pragma once

#include <cstdint>

#include "NPColor.h"
#include "NPRect.h"
#include "NPValueForms.h"
#include "NPVector2.h"
#include "NPVector3.h"

// Each composite value describes its fields once, in stored order, in a
// `Fields(v, value)` overload; the XML and binary readers and writers of
// NPXmlHelper and NPBinHelper are visitors over that one description:
//
//   v.attr(name, m)       a scalar: the XML attribute `name`
//   v.child(name, m)      a value of its own: the XML child element `name`
//   v.array(name, items)  an array: the XML container name + "Root"
//   v.frameFile(name, i)  a frame file's table index, stored as its GUID in
//                         the XML attribute `name`
//
// The binary form is every field in this order, whatever its kind. Writers
// only read the value; they take it by non-const reference so that one
// description serves both directions. Extra XML sources that only readers
// accept (short texts, packed colours, file paths) are in NPXmlHelper.cpp.

template <class V>
void Fields(V& v, NPRect& value)
{
    v.attr("LT", value.left);
    v.attr("TP", value.top);
    v.attr("RT", value.right);
    v.attr("BM", value.bottom);
}

template <class V>
void Fields(V& v, NPColor& value)
{
    v.attr("A", value.a);
    v.attr("R", value.r);
    v.attr("G", value.g);
    v.attr("B", value.b);
}

template <class V>
void Fields(V& v, NPVector2& value)
{
    v.attr("x", value.x);
    v.attr("y", value.y);
}

template <class V>
void Fields(V& v, NPVector3& value)
{
    v.attr("x", value.x);
    v.attr("y", value.y);
    v.attr("z", value.z);
}

template <class V>
void Fields(V& v, NPGUIUnitForm& value)
{
    v.attr("k", value.k);
    v.attr("b", value.b);
}

// Both axes flattened into one element's attributes.
template <class V>
void Fields(V& v, NPGUIUnitVec2Form& value)
{
    v.attr("xk", value.x.k);
    v.attr("xb", value.x.b);
    v.attr("yk", value.y.k);
    v.attr("yb", value.y.b);
}

template <class V>
void Fields(V& v, NPFontInfoForm& value)
{
    v.attr("face", value.face);
    v.attr("size", value.size);
    v.attr("outline", value.outline);
    v.attr("artfile", value.artfile);
}

// The six numbers before the three colours, unlike the record's order.
template <class V>
void Fields(V& v, NPFontDrawForm& value)
{
    v.attr("DrawFlag", value.drawFlag);
    v.attr("HorzGrap", value.horzGap);
    v.attr("VertGrap", value.vertGap);
    v.attr("ShadowOrien", value.shadowOrien);
    v.attr("ShadowWidth", value.shadowWidth);
    v.attr("StrokeWidth", value.strokeWidth);
    v.child("NormalColor", value.normalColor);
    v.child("ShadowColor", value.shadowColor);
    v.child("StrokeColor", value.strokeColor);
}

template <class V>
void Fields(V& v, NP2DSOLInfoForm& value)
{
    v.child("Outline", value.outline);
    v.child("OutlineWidth", value.outlineWidth);
    v.child("OutlineColor", value.outlineColor);
}

template <class V>
void Fields(V& v, NPGUIFrameRefForm& value)
{
    v.frameFile("Resfile", value.fileIndex);
    v.attr("Frameid", value.frameId);
}

template <class V>
void Fields(V& v, NPGUIFrameRefWrapForm& value)
{
    v.child("Frame", value.frame);
    v.child("Color", value.color);
}

// Colour comes before scale here, unlike the record's order.
template <class V>
void Fields(V& v, NPGUIActorKeyDataForm& value)
{
    v.attr("Soft", value.soft);
    v.attr("Loop", value.loop);
    v.array("Frame", value.frames);
    v.array("Trans", value.trans);
    v.array("Color", value.color);
    v.array("Scale", value.scale);
    v.array("Alpha", value.alpha);
    v.array("Angle", value.angle);
}
