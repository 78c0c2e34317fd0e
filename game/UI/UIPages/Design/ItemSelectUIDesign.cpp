/*
 * Fills the item page's control pointers once the window's children have loaded, then binds each
 * slot from the page and hides two panels, skipping either one if its pointer is null.
 */
#include "ItemSelectUIDesign.h"

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"

NP_IMPLEMENT_RTTI(ItemSelectUIDesign, NPGUIWindow)

void ItemSelectUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);
    for (int i = 0; i < SLOT_COUNT; ++i)
        m_ItemControls[i].InitControl(this, i);
    if (m_ptopTips_Panel != nullptr)
        m_ptopTips_Panel->SetVisible(false);
    if (m_pPaying_Panel != nullptr)
        m_pPaying_Panel->SetVisible(false);
}
