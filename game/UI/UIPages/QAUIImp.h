#pragma once

#include <memory>

#include "QAUIDesign.h"

class NPGUIButton;
class NPGUILabel;

namespace Lumora {

class QAUI;
class UIBackgroundAnime;

// The help page (type 20): the game's questions, each a numbered title with
// its answer, laid out from the measured text heights in one scroll panel.
class QAUIImp : public QAUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr int QA_RULES_NUM = 7;
    // Entry i shows text TEXT_FIRST + 3i as its title and TEXT_FIRST + 3i + 2
    // as its answer.
    static constexpr int TEXT_FIRST = 239;
    static constexpr const char* ENTRY_TEMPLATE = "Q&A_Panel";

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    QAUIImp();
    ~QAUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    // The arrows above and below the answers scroll them by most of a view.
    void OnEventMouseClick(NPGUIEventArgs& args) override;

    void SetComponent(QAUI* component) { m_pComponent = component; }
    void InitQAUI(bool backToMenu);
    bool IsBackToMenu() const { return m_bBackToMenu; }
    // The height in pixels the label's text needs at the label's width.
    static int GetRealHeight(NPGUILabel* label);

    NPGUIButton* m_pCancel_Button = nullptr;

private:
    void BuildEntries();
    // Glides the answers by `pixels` (up when negative), within the list.
    void ScrollBy(int pixels);

    QAUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    bool m_bBackToMenu = false;
};

} // namespace Lumora
