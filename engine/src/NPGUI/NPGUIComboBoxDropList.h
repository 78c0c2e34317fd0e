#pragma once

#include "NPGUIListBoxCol.h"

// The choices of a combo box: a column list, drawn unclipped by the combo
// box, that lights only the touched item. A click on an item selects it and
// then takes the focus away from the combo box, which closes the list.
class NPGUIComboBoxDropList : public NPGUIListBoxCol
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIComboBoxDropList(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

    uint32_t m_uMaxDropItem = 8; // kept in the files; steers nothing

    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void CloningProperty(NPGUIControl* source) override;
    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

protected:
    bool IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const override;
};
