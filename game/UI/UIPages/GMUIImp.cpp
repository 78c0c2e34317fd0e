/*
 * Takes a typed line and finds who should carry it out. RunCommand tries the item money type
 * first, then the client's own commands through CheckClientGMOrder, and passes what is left to the
 * command line manager with a prefix. Commands handled on the client write their confirmation into
 * the reply label through SetRecvInfo. The deployment setting is tested in CreateInstance, before
 * a page is loaded.
 */
#include "GMUIImp.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "CmdLineManager.h"
#include "DeploySettings.h"
#include "GMUI.h"
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "PanelCenter.h"
#include "StringHelper.h"
#include "v3oFrameWork.h"
#include "v3oLog.h"

NP_IMPLEMENT_RTTI(Lumora::GMUIImp, GMUIDesign)

namespace Lumora {

namespace {

constexpr const char* kGMConsoleSetting = "debug.gmConsole";
constexpr const char* kGMSetFps = "setfps";
constexpr const char* kGMResetPlayer = "resetplayer";
// The trailing space separates the prefix from the command, as in "-gm resetplayer".
constexpr const char* kGMServerPrefix = "-gm ";
constexpr double kGMMillisecondsPerSecond = 1000.0;

// The client's own commands, matched against the whole line exactly as
// typed, in this order.
struct GMClientCommand
{
    // Compared with the full line, so a different case or an extra space means no match and the
    // line goes on to the server.
    const char* line;
    void (*apply)();
};

// The setter and its value are template arguments, so each instance is a plain function without
// parameters and fits the table's apply pointer. Without game data it does nothing.
template <void (GameData::*Setter)(bool), bool On>
void GMSetGameSwitch()
{
    if (GameData::self != nullptr)
        (GameData::self->*Setter)(On);
}

const GMClientCommand kGMClientCommands[] = {
    {"log output on", [] { g_bLogOutput = true; }},
    {"log output off", [] { g_bLogOutput = false; }},
    {"game save on", &GMSetGameSwitch<&GameData::SetGameSave, true>},
    {"game save off", &GMSetGameSwitch<&GameData::SetGameSave, false>},
    {"back end on", &GMSetGameSwitch<&GameData::SetBackEnd, true>},
    {"back end off", &GMSetGameSwitch<&GameData::SetBackEnd, false>},
    {"star effect on", &GMSetGameSwitch<&GameData::SetStarEffect, true>},
    {"star effect off", &GMSetGameSwitch<&GameData::SetStarEffect, false>},
    {"particle effect on", &GMSetGameSwitch<&GameData::SetParticleEffect, true>},
    {"particle effect off", &GMSetGameSwitch<&GameData::SetParticleEffect, false>},
    {"line effect on", &GMSetGameSwitch<&GameData::SetLineEffect, true>},
    {"line effect off", &GMSetGameSwitch<&GameData::SetLineEffect, false>},
};

// The leading decimal number of text as atoi reads it ("30 40" is 30),
// kept within int; 0 when there is none.
int GMLeadingInt(const std::string& text)
{
    // strtol stops at its own limits on overflow; where long is wider than int, the tests below do
    // the rest, so 3000000000 becomes INT_MAX.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

NPGUIWindow* GMUIImp::CreateInstance()
{
    // Returning null here keeps the page from being created at all; callers must expect that.
    if (!IsAllowed())
        return nullptr;
    return PanelCenter::LoadPage(PT_GM, &GMUIImp::Create);
}

NPOwned<NPGUIWindow> GMUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new GMUIImp());
}

bool GMUIImp::IsAllowed()
{
    // The settings have to be loaded before the read; a missing entry counts as 0, which means not
    // allowed.
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetInt(kGMConsoleSetting, 0) != 0;
}

void GMUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    GMUIDesign::OnLoadChildren(args);
    // Emptied first so that loading the children again doesn't register the buttons twice.
    m_EventMap.clear();
    m_EventMap.push_back({m_pStart_Button, &GMUIImp::OnClickStart});
    m_EventMap.push_back({m_pText_Button, &GMUIImp::OnClickClose});
    m_EventMap.push_back({m_pChangeLan_Button, &GMUIImp::OnClickLanguage});
}

void GMUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void GMUIImp::SetRecvInfo(const char* text)
{
    // A null text clears the label.
    if (m_pText_Label != nullptr)
        m_pText_Label->SetTextA(text != nullptr ? text : "");
}

void GMUIImp::SetClientGMOrderInfo(const std::string& line)
{
    SetRecvInfo(("Set " + line + " successfully!").c_str());
}

int GMUIImp::CheckClientGMOrder(const std::string& line)
{
    std::vector<std::string> pieces;
    SplitString(line, ' ', pieces, 1);
    if (pieces.size() == 2 && pieces[0] == kGMSetFps) {
        const int fps = GMLeadingInt(pieces[1]);
        // The test keeps zero and negative rates away from the division. The frame time is in
        // whole milliseconds with the fraction dropped: "setfps 30" gives 33 and "setfps 60" gives
        // 16.
        if (fps > 0)
            FRAME_TIME = static_cast<int>(kGMMillisecondsPerSecond / fps);
        SetClientGMOrderInfo(line);
        return 1;
    }
    for (const GMClientCommand& command : kGMClientCommands)
        if (line == command.line) {
            command.apply();
            SetClientGMOrderInfo(line);
            return 1;
        }
    return 0;
}

void GMUIImp::RunCommand(const std::string& line)
{
    // "set item <index> money <type>": the item catalogue's money type.
    std::vector<std::string> pieces;
    SplitString(line, ' ', pieces);
    // The size test comes first because the others index the pieces, and the setter comes last so
    // that nothing changes unless the whole form matches. "set item 12 money 2" calls it with 12
    // and 2. If it returns false, the line carries on to the checks below.
    if (pieces.size() == 5 && pieces[0] == "set" && pieces[1] == "item" && pieces[3] == "money" &&
        ItemData::self != nullptr &&
        ItemData::self->SetItemMoneyType(GMLeadingInt(pieces[2]), GMLeadingInt(pieces[4]))) {
        SetRecvInfo(("Set item " + pieces[2] + " money type to " + pieces[4] + " successfully!").c_str());
        return;
    }
    // Tried with the line as typed, before lowering, because the table compares case.
    if (CheckClientGMOrder(line) != 0)
        return;

    // From here on case no longer matters, so "ResetPlayer" works too. The cast to unsigned char
    // is needed because tolower is undefined for negative values other than EOF.
    std::string lower = line;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The save changes on disk only when it is next written.
    if (lower == kGMResetPlayer && GameSave::self != nullptr)
        GameSave::self->DeleteAll();
    // Also reached after a player reset, so that command acts on the local save and is passed on
    // as well. The text is a temporary that lives only until ParseCmd returns.
    if (CmdLineManager::self != nullptr)
        CmdLineManager::self->ParseCmd((kGMServerPrefix + lower).c_str());
}

void GMUIImp::OnClickStart()
{
    RunCommand(m_pGM_Box != nullptr ? m_pGM_Box->GetTextA() : std::string());
}

void GMUIImp::OnClickClose()
{
    if (m_pComponent != nullptr)
        m_pComponent->Exit();
}

void GMUIImp::OnClickLanguage()
{
    // Switches between 0 and 1; any other value goes to 0. The new value is set before the message
    // box class is told of the change.
    NPConfig::mGlobalLang = NPConfig::mGlobalLang == 0 ? 1 : 0;
    MessageBoxUI::ChangeLanguage();
}

} // namespace Lumora
