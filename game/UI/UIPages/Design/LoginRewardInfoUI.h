#pragma once

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPictureCondition;

// One day cell of the login reward page: its controls below the day panel,
// and the drawing of a day in a state (0 passed, 1 today, others to come).
class LoginRewardInfoUI
{
public:
    static constexpr char STATE_PASSED = 0;
    static constexpr char STATE_TODAY = 1;

    // Binds the cell's controls below `dayPanel`; a null panel leaves the
    // cell inert.
    void Init(NPGUIPanel* dayPanel);
    NPGUIButton* GetButton() const { return m_pButton; }
    // Draws day `day` (from 0) in `state`. A day without a reward record
    // draws its panels with blank amounts.
    void FlushByInfo(int day, char state);

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pRoot = nullptr;
    NPGUIButton* m_pButton = nullptr;
    NPGUIControl* m_pSelectedPanel = nullptr;
    NPGUIControl* m_pNormalPanel = nullptr;
    NPGUIControl* m_pPassedPanel = nullptr;
    NPGUIControl* m_pMemberPanel = nullptr;
    NPGUIControl* m_pBigRabbitPicture = nullptr;
    NPGUILabel* m_pPriceLabel = nullptr;
    NPGUILabel* m_pPrice2Label = nullptr;
    NPGUIPictureCondition* m_pDatePicture = nullptr;
    NPGUIPictureCondition* m_pDate2Picture = nullptr;
};

template <class V>
void LoginRewardInfoUI::Members(V& v)
{
    v.Bind(m_pButton, "selected_Button");
    v.Bind(m_pSelectedPanel, "selected_Panel");
    v.Bind(m_pNormalPanel, "normal_Panel");
    v.Bind(m_pPassedPanel, "passed_Panel");
    v.Bind(m_pMemberPanel, "VIP_Panel");
    v.Bind(m_pBigRabbitPicture, "bigrabbitst_Picture");
    v.Bind(m_pPriceLabel, "Price_Label");
    v.Bind(m_pPrice2Label, "Price2_Label");
    v.Bind(m_pDatePicture, "date_PictureCondition");
    v.Bind(m_pDate2Picture, "date2_PictureCondition");
}
