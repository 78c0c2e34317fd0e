/*
 * Defines the empty animation and an equality that compares both flags, the keys and every value
 * array.
 */
#include "NPGUIActorKeyData.h"

const NPGUIActorKeyData NPGUIActorKeyData::Zero;

bool NPGUIActorKeyData::operator==(const NPGUIActorKeyData& o) const
{
    return Soft == o.Soft && Loop == o.Loop && Frame == o.Frame && Trans == o.Trans && Scale == o.Scale &&
           Alpha == o.Alpha && Color == o.Color && Angle == o.Angle;
}
