/*
 * Keeps the GUI's event numbers in one macro list and turns that list into named compile-time
 * constants. The list takes the name of a two-argument macro and applies it to each row, so code
 * that needs something per event defines such a macro, expands the list with it and undefines it.
 * The constants below are made that way. A row added to the list reaches each expansion without a
 * second edit, and the row order is the order of whatever an expansion produces. The ids must stay
 * distinct, because two equal case labels in one switch do not compile.
 */
#pragma once

#include <cstdint>

// The GUI's event table: id, name. Each row gives a constant
// NPGUIEvent::<name>, a hook OnEvent<name> on NPGUIControl (in this order)
// and a case of the dispatch in HandleEvent. Every other id is valid too: it
// calls no hook and only bubbles.
#define NPGUI_EVENT_TABLE(X)                                                                                           \
    X(0x142, ChildAdd)                                                                                                 \
    X(0x143, ChildDel)                                                                                                 \
    X(0x147, Activate)                                                                                                 \
    X(0x148, Deactive)                                                                                                 \
    X(0x149, Show)                                                                                                     \
    X(0x150, Hide)                                                                                                     \
    X(0x153, RenderPTChanged)                                                                                          \
    X(0x154, ClientSZChanged)                                                                                          \
    X(0x155, RenderSZChanged)                                                                                          \
    X(0x156, ClientPDChanged)                                                                                          \
    X(0x157, RenderBack)                                                                                               \
    X(0x158, RenderFore)                                                                                               \
    X(0x159, RenderTail)                                                                                               \
    X(0x301, MouseDown)                                                                                                \
    X(0x302, MouseRise)                                                                                                \
    X(0x304, MouseDrag)                                                                                                \
    X(0x308, MouseClick)                                                                                               \
    X(0x401, GainFocus)                                                                                                \
    X(0x402, LostFocus)                                                                                                \
    X(0x403, GainCatch)                                                                                                \
    X(0x404, LostCatch)                                                                                                \
    X(0x501, DragItem)                                                                                                 \
    X(0x503, DragOver)                                                                                                 \
    X(0x506, DragDrop)                                                                                                 \
    X(0x601, AnimPlay)                                                                                                 \
    X(0x602, AnimStop)                                                                                                 \
    X(0x603, AnimFire)                                                                                                 \
    X(0x1101, ButtonClick)                                                                                             \
    X(0x1201, ToggleClick)                                                                                             \
    X(0x1210, SwitchChanged)                                                                                           \
    X(0x1211, SliderChanged)                                                                                           \
    X(0x1212, SwiperChanged)                                                                                           \
    X(0x1301, RadioBoxChanged)                                                                                         \
    X(0x1401, CheckBoxChanged)                                                                                         \
    X(0x1501, EditBoxTextChanged)                                                                                      \
    X(0x1502, EditBoxEnter)                                                                                            \
    X(0x1601, ListBoxSelection)                                                                                        \
    X(0x1602, ListBoxItemShow)                                                                                         \
    X(0x1603, ListBoxHeadShow)                                                                                         \
    X(0x1604, ListBoxTailShow)                                                                                         \
    X(0x1901, VScrollChanged)                                                                                          \
    X(0x1902, HScrollChanged)                                                                                          \
    X(0x2201, ProgressChanged)                                                                                         \
    X(0x2202, ProgressDone)

namespace NPGUIEvent {
// Turns one row into one constant: X(0x1501, EditBoxTextChanged) becomes constexpr uint32_t
// EditBoxTextChanged = 0x1501; and is then written NPGUIEvent::EditBoxTextChanged. The semicolon
// belongs to the macro because the rows follow one another with nothing between them. Being
// constexpr, the constants can serve as case labels, and at namespace scope they have internal
// linkage, so several sources can include them without clashing at link time. A repeated name
// fails to compile here, while a repeated number passes here and clashes only where both constants
// label cases of the same switch.
#define NPGUI_EVENT_CONSTANT(id, name) constexpr uint32_t name = id;
// Expands the rows from ChildAdd, 0x142 or 322, to ProgressDone, 0x2202 or 8706. The ids are
// hexadecimal and have gaps: Show is 0x149, which is 329, and Hide is 0x150, which is 336, not
// 330. Code therefore can't step from one event to the next by adding one or use an id as a dense
// array index. The helper macro is undefined straight after, so that it does not leak into
// including sources; the table macro stays defined for further expansions.
NPGUI_EVENT_TABLE(NPGUI_EVENT_CONSTANT)
#undef NPGUI_EVENT_CONSTANT
} // namespace NPGUIEvent
