/*
 * Defines the shared constants; constexpr construction from literals lets static initialisers in
 * other source files read them.
 */
#include "NPVector2.h"

const NPVector2 NPVector2::Zero(0.0f, 0.0f);
const NPVector2 NPVector2::PositiveOne(1.0f, 1.0f);
const NPVector2 NPVector2::NegativeOne(-1.0f, -1.0f);
const NPVector2 NPVector2::PositiveUnitX(1.0f, 0.0f);
const NPVector2 NPVector2::PositiveUnitY(0.0f, 1.0f);
const NPVector2 NPVector2::NegativeUnitX(-1.0f, 0.0f);
const NPVector2 NPVector2::NegativeUnitY(0.0f, -1.0f);
