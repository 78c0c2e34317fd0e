/*
 * Shows the player's name and best score with a link to the user agreement. Create builds the
 * window for the page loader, OnLoadChildren sets up the star background and the button table, and
 * InitAboutUI fills the labels from the player data. A click runs through the table to one of two
 * handlers: cancel leaves through the component, which SetComponent has to supply first, and
 * agreement reads a line from a file, turns it into a checked address and opens that.
 */
#include "AboutUIImp.h"

#include <algorithm>
#include <cctype>

#include "AboutUI.h"
#include "EncryptFileStream.h"
#include "NPFontImpl.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPStringUtil.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "SystemUtil.h"
#include "TextFit.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::AboutUIImp, AboutUIDesign)

namespace Lumora {

namespace {

constexpr int kAboutQuickMode = 1;
constexpr int kAboutEndlessMode = 2;
constexpr int kAboutNameDots = 3;
constexpr const char* kAboutUnderscore = "_";

// Whether text opens with a URI scheme ("name:" with the characters RFC
// 3986 allows in a scheme).
bool AboutHasScheme(const std::string& text, std::string& scheme)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    scheme = text.substr(0, colon);
    // Scheme names ignore case, so the caller can compare "HTTPS" with a lower-case "https".
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

} // namespace

NPGUIWindow* AboutUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_ABOUT, &AboutUIImp::Create);
}

NPOwned<NPGUIWindow> AboutUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new AboutUIImp());
}

AboutUIImp::AboutUIImp() = default;
AboutUIImp::~AboutUIImp() = default;

void AboutUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    AboutUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // Emptied first, so that loading the children again does not enter each button twice.
    m_EventMap.clear();
    m_EventMap.push_back({m_pCancel_Button, &AboutUIImp::OnClickCancel});
    m_EventMap.push_back({m_pAgreement_Button, &AboutUIImp::OnClickAgreement});
}

void AboutUIImp::Update(float dt)
{
    AboutUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void AboutUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
}

void AboutUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void AboutUIImp::InitAboutUI()
{
    const PlayerData* player = PlayerData::self;
    if (m_pName_Label != nullptr) {
        m_pName_Label->SetVisible(true);
        // The label's own text area sets the width the name has to fit.
        const NPRect text = m_pName_Label->GetRenderTextRTAbs();
        const std::wstring name = AddDotStringSet(*m_pName_Label, player != nullptr ? player->GetPlayerName() : "",
                                                  text.right - text.left, kAboutNameDots);
        // The label holds wide text but is set from UTF-8, hence the conversion; an unchanged name
        // is not set again.
        if (name != m_pName_Label->m_strText)
            m_pName_Label->SetTextA(NPStringUtil::UnicodeToUTF8(name));
    }
    if (m_pScore_Label != nullptr) {
        m_pScore_Label->SetVisible(true);
        // The higher of the two modes' bests is shown, or 0 without player data.
        const int best = player != nullptr ? std::max(player->GetScoreBestByMode(kAboutQuickMode),
                                                      player->GetScoreBestByMode(kAboutEndlessMode))
                                           : 0;
        m_pScore_Label->SetTextA(NumberFormat(best));
    }
    // The underline is at least as long as the agreement text. An
    // underscore that measures nothing (no font) leaves one underscore.
    if (m_pAgreement_Label != nullptr && m_pAgreementLine_Label != nullptr) {
        const int textWidth = GetRealWidth(m_pAgreement_Label);
        // One underscore has to be in the label before it is measured, since GetRealWidth reads
        // the label's current text.
        m_pAgreementLine_Label->SetTextA(kAboutUnderscore);
        const int underscoreWidth = GetRealWidth(m_pAgreementLine_Label);
        // The division rounds down and the extra one makes up for it: a text 100 wide over
        // underscores 8 wide gives 12 + 1 = 13 of them, 104 wide.
        const int count = underscoreWidth > 0 ? textWidth / underscoreWidth + 1 : 1;
        FillLabelWith(count, kAboutUnderscore, m_pAgreementLine_Label);
    }
}

int AboutUIImp::GetRealWidth(NPGUILabel* label)
{
    // Without a font the width is 0, which InitAboutUI must not divide by.
    if (label == nullptr || NPFontImpl::sInstance == nullptr)
        return 0;
    return NPFontImpl::sInstance->MearsureSizeW(label->m_strText, label->GetRealFontInfo(), label->GetRealFontDraw());
}

void AboutUIImp::FillLabelWith(int count, const std::string& piece, NPGUILabel* label)
{
    if (label == nullptr)
        return;
    std::string text;
    // A count of zero or less leaves the text empty.
    for (int i = 0; i < count; ++i)
        text += piece;
    label->SetTextA(text);
}

std::string AboutUIImp::AgreementAddress(const std::string& line)
{
    std::string address = line;
    TrimString(address);
    if (address.empty())
        return std::string();
    // "host:port/path" has no "//" after its colon and is a host, not a
    // scheme; any real scheme but http and https is refused.
    std::string scheme;
    const bool hostWithPort = address.find("://") == std::string::npos && address.find(':') != std::string::npos &&
                              address.find(':') + 1 < address.size() &&
                              std::isdigit(static_cast<unsigned char>(address[address.find(':') + 1]));
    if (!hostWithPort && AboutHasScheme(address, scheme) && scheme != "http" && scheme != "https")
        return std::string();
    address = checkHttpHead(address);
    // The check comes after the head is added, so it sees the full address that would be opened.
    return SystemUtil::IsWebAddress(address) ? address : std::string();
}

void AboutUIImp::OnClickCancel()
{
    if (m_pComponent != nullptr)
        m_pComponent->Exit();
}

void AboutUIImp::OnClickAgreement()
{
    // The file is read anew at each press. If no line can be read, or AgreementAddress answers "",
    // nothing opens.
    EncryptFileStream file(AGREEMENT_FILE, "r");
    std::string line;
    if (!file.ReadLine(line, true))
        return;
    const std::string address = AgreementAddress(line);
    if (!address.empty())
        SystemUtil::OpenWebView(address);
}

} // namespace Lumora
