#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AboutUIDesign.h"
#include "EventMAPEntry.h"

class NPGUILabel;

namespace Lumora {

class AboutUI;
class UIBackgroundAnime;

// The about page (type 30): the player's name and best score, and the
// user agreement, whose address is the first line of the enciphered
// "Config/agreement.csv", opened in the system browser.
class AboutUIImp : public AboutUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr const char* AGREEMENT_FILE = "Config/agreement.csv";

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    AboutUIImp();
    ~AboutUIImp() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    void SetComponent(AboutUI* component) { m_pComponent = component; }
    void InitAboutUI();

    // The width of the label's current text in its drawing font and style.
    static int GetRealWidth(NPGUILabel* label);
    // The label's text becomes piece repeated count times.
    static void FillLabelWith(int count, const std::string& piece, NPGUILabel* label);
    // The address the agreement line opens: an http or https address
    // (scheme-less lines get "http://"); "" for any other scheme.
    static std::string AgreementAddress(const std::string& line);

private:
    void OnClickCancel();
    void OnClickAgreement();

    AboutUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    std::vector<EventMAPEntry<AboutUIImp>> m_EventMap;
};

} // namespace Lumora
