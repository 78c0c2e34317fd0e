#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

// What a scripted walk through the game (tools/e2e.sh) needs to know of the
// screen, printed with --probe: the screens the game entered, the pages it
// holds and where each named control that shows a caption or takes a click
// is drawn, in window pixels. Lines are printed when they change:
//
//   probe: screen LoginEntity
//   probe: page 3
//   probe: control MivoLogin2_Button 370 450 490 498 text
//   probe: control RankTabPage2 154 130 294 174 text
//                                    (a tab's toggle, named by its page)
//   probe: gone control MivoLogin2_Button 370 450 490 498 text
//   probe: text Score_Label 1200     (what a label with a caption reads)
//   probe: hint 312 208 408 304      (the hinted pair's tile centres)
//   probe: pair 312 208 408 304      (a pair the board could link now)
//   probe: pairs 312 208 408 304 …   (every pair of the board's list of
//                                    disjoint linkable pairs, tile centres)
//   probe: combo 3 / probe: kills 12 (the running combo, -1 for none, and
//                                    the pairs removed in the game)
//   probe: bomb 312 208              (a bomb tile the board shows, its
//                                    centre)
//   probe: score 1200                (the running game's score)
//   probe: first frame               (once the first frame is drawn)
//   probe: frames 300                (frames drawn so far, every 30 frames,
//                                    told after that frame's look)
//   probe: switch Voice_Switch on    (the side an on / off switch rests on)
//   probe: toggle Click2_Toggle pushed  (or released: a toggle's state)
//   probe: box Sign-in failed. ...   (an open message box's text)
//   probe: touch down 430 474 on Result/Button_Panel2/btnMainMenu
//   probe: touch up 430 474 on Result/Button_Panel2/btnMainMenu
//                                    (what the GUI gave a touch to: the
//                                    control that caught it, by its named
//                                    parents, a tab's toggle by the page
//                                    after the tab; "nothing" when no control
//                                    took it; "inside modal NAME" while a
//                                    modal page holds the touches;
//                                    "ignored" for a down while another
//                                    touch is held)
//   probe: picture Icon_Friend_RemotePicture loaded 64x64
//                                    (a remote picture once it holds a
//                                    texture of that size, told with its
//                                    control line)
//   probe: paused / probe: resumed   (the window lost or got back focus)
//   probe: wheel Q&A_ScrollPanel     (the mouse wheel moved that control)
//   probe: pulse Score_Label         (a head-up label's key animation
//                                    started: the score's and the
//                                    countdown's pulse, looked at every frame)
//   probe: bursts                    (the board's combo-full bursts began)
//   probe: event posted 6 51 SCORE_CHANGED
//   probe: event heard 6 51 SCORE_CHANGED
//                                    (an event of the game's tables, once
//                                    first made, and once a receiver first
//                                    acted on it)
//   probe: composed cut Option/Content_Panel/MusicName_Label: its words ...
//                                    (a fault of the screen as composed:
//                                    every page and box shown, one over
//                                    another, under the rules of
//                                    NPGUIComposedCheck: inside, cut, held)
class WalkProbe
{
public:
    explicit WalkProbe(std::FILE* out) : m_out(out) {}

    // What was seen, each line with the control it tells of (empty for a
    // line of the game as a whole).
    using Lines = std::set<std::pair<std::string, std::string>>;

    // Called after each frame drawn, `frame` counting from 0: looks at the
    // game every few frames and tells the count now and then.
    void Frame(long frame);

    // Around each touch the shell passes on (phase 0 down, 1 move, 2 up;
    // game pixels): prints what the GUI did with downs and ups.
    void BeforeTouch(uint16_t phase, int x, int y);
    void AfterTouch(uint16_t phase, int x, int y);

    // A line of the shell's own ("paused", "resumed", "wheel NAME").
    void Note(const char* what);

private:
    // The head-up labels whose pulse the walk looks for.
    static constexpr std::array<const char*, 2> kPulsedLabels = {"Score_Label", "CountPB_Label"};

    void Collect(Lines& lines) const;
    // The short effects, looked at every frame.
    void Effects();

    std::FILE* m_out;
    Lines m_last;
    // Before the touch: the control holding the last one, and whether a
    // touch was held already.
    std::string m_caughtBefore;
    bool m_heldBefore = false;
    std::array<bool, kPulsedLabels.size()> m_bPulsing{};
    bool m_bBursting = false;
};
