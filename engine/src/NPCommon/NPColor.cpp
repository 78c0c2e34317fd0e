/*
 * Defines the shared named colours; constant arguments to a constexpr constructor make them ready
 * before any dynamic initialiser in another source file can read them.
 */
#include "NPColor.h"

const NPColor NPColor::White(1.0f, 1.0f, 1.0f, 1.0f);
const NPColor NPColor::Black(0.0f, 0.0f, 0.0f, 1.0f);
const NPColor NPColor::Red(1.0f, 0.0f, 0.0f, 1.0f);
const NPColor NPColor::Green(0.0f, 1.0f, 0.0f, 1.0f);
const NPColor NPColor::Blue(0.0f, 0.0f, 1.0f, 1.0f);
const NPColor NPColor::Yellow(1.0f, 1.0f, 0.0f, 1.0f);
const NPColor NPColor::Gray(0.5f, 0.5f, 0.5f, 1.0f);
const NPColor NPColor::Purple(0.63f, 0.63f, 0.63f, 1.0f);
const NPColor NPColor::Golden(1.0f, 0.85f, 0.0f, 1.0f);
const NPColor NPColor::Orange(1.0f, 0.65f, 0.0f, 1.0f);
const NPColor NPColor::Transparent(0.0f, 0.0f, 0.0f, 0.0f);
