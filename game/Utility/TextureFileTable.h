/*
 * Ties each texture name to its place on disk: an enumerator is a row number in the constexpr
 * table, and TextureManager copies the rows into its own constants at compile time. Only matching
 * order links the two lists, so an entry is added, moved or removed at the same position in both.
 */
#pragma once

// The game's ".pzd" textures whose memory follows the game's phases
// (TextureManager), as (folder, file) pairs. One entry per line:
// tools/pzdgen/CMakeLists.txt reads the pairs from this file to list what the
// generator writes.
namespace Lumora {

// Both pointers refer to string literals, so a copied pair stays valid for the whole run.
struct TextureFile
{
    const char* folder;
    // Not unique without the folder: "Tutorial.pzd" is listed under both Art/Tutorial and
    // Art/Pairlink.
    const char* file;
};

enum TextureIndex
{
    TEX_LOGO,
    TEX_TUTORIAL1,
    TEX_TUTORIAL2,
    TEX_TUTORIAL3,
    TEX_TUTORIAL4,
    TEX_TUTORIAL5,
    TEX_TUTORIAL6,
    // The digits in a name need not match those in the file: TEX_LOGIN1 has the value 7, and row 7
    // holds "splash2.pzd".
    TEX_LOGIN1,
    TEX_LOGIN2,
    TEX_PAIRLINK_BG1,
    TEX_PAIRLINK_BG2,
    TEX_PAIRLINK_BG3,
    TEX_PAIRLINK_BG4,
    TEX_PAIRLINK_SQUARE,
    TEX_PAIRLINK_ABOUT,
    TEX_PAIRLINK_ACTION,
    TEX_PAIRLINK_EFFECT,
    TEX_PAIRLINK_HUD,
    TEX_PAIRLINK_NUMBER,
    TEX_PAIRLINK_TUTORIAL,
    TEX_PAIRLINK_ACHIEVE,
    TEX_PAIRLINK_COMMON,
    TEX_PAIRLINK_LBS,
    TEX_PAIRLINK_MAIN,
    TEX_PAIRLINK_COUNT,
    TEX_PAIRLINK_COUNT2,
    TEX_PAIRLINK_EN,
    // Stays last, so that its value is the table's length. A surplus row fails to compile, but a
    // missing one compiles and leaves null pointers in the last row.
    TEXTURE_FILE_COUNT
};

// Indexed by TextureIndex.
constexpr TextureFile TEXTURE_FILE_TABLE[TEXTURE_FILE_COUNT] = {
    {"Art/Login/Texture/", "timi.pzd"},
    {"Art/Tutorial/Texture/", "Common.pzd"},
    {"Art/Tutorial/Texture/", "Rabbit.pzd"},
    {"Art/Tutorial/Texture/", "Tutorial.pzd"},
    {"Art/Tutorial/Texture/", "Tutorial_01.pzd"},
    {"Art/Tutorial/Texture/", "Tutorial_02.pzd"},
    {"Art/Tutorial/Texture/", "Tutorial_03.pzd"},
    {"Art/Login/Texture/", "splash2.pzd"},
    {"Art/Login/Texture/", "splash3.pzd"},
    {"Art/Pairlink/Texture/Bg/", "bg1.pzd"},
    {"Art/Pairlink/Texture/Bg/", "bg2.pzd"},
    {"Art/Pairlink/Texture/Bg/", "UI_a.pzd"},
    {"Art/Pairlink/Texture/Bg/", "UI_bg.pzd"},
    {"Art/Pairlink/Texture/Square/", "quadrel.pzd"},
    {"Art/Pairlink/Texture/UI/", "about.pzd"},
    {"Art/Pairlink/Texture/UI/", "action01.pzd"},
    {"Art/Pairlink/Texture/UI/", "Effect.pzd"},
    {"Art/Pairlink/Texture/UI/", "HUD.pzd"},
    {"Art/Pairlink/Texture/UI/", "number.pzd"},
    {"Art/Pairlink/Texture/UI/", "Tutorial.pzd"},
    {"Art/Pairlink/Texture/UI/", "UI_achievement.pzd"},
    {"Art/Pairlink/Texture/UI/", "UI_comeon.pzd"},
    {"Art/Pairlink/Texture/UI/", "UI_lbs.pzd"},
    {"Art/Pairlink/Texture/UI/", "UI_main.pzd"},
    {"Art/Pairlink/Texture/UI/", "UIcount.pzd"},
    {"Art/Pairlink/Texture/UI/", "UIcount2.pzd"},
    {"Art/Pairlink/Texture/UI/", "En.pzd"},
};

} // namespace Lumora
