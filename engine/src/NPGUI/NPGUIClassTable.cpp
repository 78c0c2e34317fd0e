/*
 * Ties each control class name to its factory and template list, and runs the bulk jobs over those
 * ties. The table is only for lookup; two separate name lists fix the order in which factories are
 * registered and template blocks are read or written. Loading and saving walk the same template
 * order, which is what lets a binary stream be read back without names in it. A name with no row,
 * or a row with no templates, is passed over or stands for an empty block.
 */
#include "NPGUIClassTable.h"

#include <cstring>

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIComboBox.h"
#include "NPGUIComboBoxDropList.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPage.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRadioBox.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIRichLabel.h"
#include "NPGUIRichText.h"
#include "NPGUIScrollPanel.h"
#include "NPGUISlider.h"
#include "NPGUISwiper.h"
#include "NPGUISwitch.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUITemplateList.h"
#include "NPGUIToggle.h"

namespace {
// NPGUIPage and NPGUITabPage have a null template entry and so are missing from kTemplateOrder.
// The name must match the spelling in the order lists exactly, as the lookup compares characters.
const NPGUIClassInfo kClasses[] = {
    {"NPGUIPanel", &NPGUIPanel::NewControl, &NPGUIPanel::sTemplates},
    {"NPGUIPicture", &NPGUIPicture::NewControl, &NPGUIPicture::sTemplates},
    {"NPGUIRemotePicture", &NPGUIRemotePicture::NewControl, &NPGUIRemotePicture::sTemplates},
    {"NPGUIPictureCondition", &NPGUIPictureCondition::NewControl, &NPGUIPictureCondition::sTemplates},
    {"NPGUIPage", &NPGUIPage::NewControl, nullptr},
    {"NPGUIScrollPanel", &NPGUIScrollPanel::NewControl, &NPGUIScrollPanel::sTemplates},
    {"NPGUIListBoxAdvItem", &NPGUIListBoxAdvItem::NewControl, &NPGUIListBoxAdvItem::sTemplates},
    {"NPGUIListBoxRow", &NPGUIListBoxRow::NewControl, &NPGUIListBoxRow::sTemplates},
    {"NPGUIListBoxCol", &NPGUIListBoxCol::NewControl, &NPGUIListBoxCol::sTemplates},
    {"NPGUIComboBoxDropList", &NPGUIComboBoxDropList::NewControl, &NPGUIComboBoxDropList::sTemplates},
    {"NPGUIComboBox", &NPGUIComboBox::NewControl, &NPGUIComboBox::sTemplates},
    {"NPGUISlider", &NPGUISlider::NewControl, &NPGUISlider::sTemplates},
    {"NPGUISwitch", &NPGUISwitch::NewControl, &NPGUISwitch::sTemplates},
    {"NPGUISwiper", &NPGUISwiper::NewControl, &NPGUISwiper::sTemplates},
    {"NPGUITabPage", &NPGUITabPage::NewControl, nullptr},
    {"NPGUITab", &NPGUITab::NewControl, &NPGUITab::sTemplates},
    {"NPGUILabel", &NPGUILabel::NewControl, &NPGUILabel::sTemplates},
    {"NPGUILabelCondition", &NPGUILabelCondition::NewControl, &NPGUILabelCondition::sTemplates},
    {"NPGUIRichLabel", &NPGUIRichLabel::NewControl, &NPGUIRichLabel::sTemplates},
    {"NPGUIRichText", &NPGUIRichText::NewControl, &NPGUIRichText::sTemplates},
    {"NPGUIButton", &NPGUIButton::NewControl, &NPGUIButton::sTemplates},
    {"NPGUICheckBox", &NPGUICheckBox::NewControl, &NPGUICheckBox::sTemplates},
    {"NPGUIRadioBox", &NPGUIRadioBox::NewControl, &NPGUIRadioBox::sTemplates},
    {"NPGUIToggle", &NPGUIToggle::NewControl, &NPGUIToggle::sTemplates},
    {"NPGUIProgressBar", &NPGUIProgressBar::NewControl, &NPGUIProgressBar::sTemplates},
    {"NPGUIEditBox", &NPGUIEditBox::NewControl, &NPGUIEditBox::sTemplates},
    {"NPGUIMultiEditBox", &NPGUIMultiEditBox::NewControl, &NPGUIMultiEditBox::sTemplates},
};

// The order in which the library registers factories.
const char* const kFactoryOrder[] = {
    "NPGUIPanel",      "NPGUIPicture",        "NPGUIRemotePicture", "NPGUIPictureCondition",
    "NPGUILabel",      "NPGUILabelCondition", "NPGUIRichLabel",     "NPGUIRichText",
    "NPGUIButton",     "NPGUIToggle",         "NPGUISwitch",        "NPGUISlider",
    "NPGUISwiper",     "NPGUIPage",           "NPGUICheckBox",      "NPGUIRadioBox",
    "NPGUIEditBox",    "NPGUIMultiEditBox",   "NPGUIProgressBar",   "NPGUIListBoxAdvItem",
    "NPGUIListBoxRow", "NPGUIListBoxCol",     "NPGUIScrollPanel",   "NPGUIComboBoxDropList",
    "NPGUIComboBox",   "NPGUITabPage",        "NPGUITab",
};

// The order of the template blocks, XML and binary.
const char* const kTemplateOrder[] = {
    "NPGUIPanel",          "NPGUIPicture",      "NPGUIRemotePicture",    "NPGUIPictureCondition", "NPGUILabel",
    "NPGUILabelCondition", "NPGUIRichLabel",    "NPGUIRichText",         "NPGUIButton",           "NPGUIToggle",
    "NPGUISwitch",         "NPGUISlider",       "NPGUISwiper",           "NPGUICheckBox",         "NPGUIRadioBox",
    "NPGUIEditBox",        "NPGUIMultiEditBox", "NPGUIProgressBar",      "NPGUIListBoxAdvItem",   "NPGUIListBoxRow",
    "NPGUIListBoxCol",     "NPGUIScrollPanel",  "NPGUIComboBoxDropList", "NPGUIComboBox",         "NPGUITab",
};
// A new class needs its name here as well as its row above, and this count raised; a row alone can
// be found but is not registered.
static_assert(sizeof(kFactoryOrder) / sizeof(kFactoryOrder[0]) == 27, "27 factories");
// Inserting or moving a name changes the layout of the binary template data, so files saved with
// the old order no longer line up.
static_assert(sizeof(kTemplateOrder) / sizeof(kTemplateOrder[0]) == 25, "25 template blocks");

// Gives null both for an unknown name and for a class without templates, so callers handle the two
// alike.
NPGUITemplateList* TemplatesOf(const char* name)
{
    const NPGUIClassInfo* info = NPGUIClassTable::Find(name);
    return info != nullptr && info->templates != nullptr ? &info->templates() : nullptr;
}
} // namespace

namespace NPGUIClassTable {
// A linear search by exact name. The returned pointer refers to the static table and stays valid
// for the life of the program; an unknown name gives null.
const NPGUIClassInfo* Find(const char* name)
{
    for (const NPGUIClassInfo& info : kClasses)
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const NPGUIClassInfo& info : kClasses)
        names.emplace_back(info.name);
    return names;
}

// Goes through kFactoryOrder rather than the table, so the order of the rows does not matter. A
// name without a row is skipped silently.
void RegisterFactories()
{
    for (const char* name : kFactoryOrder)
        if (const NPGUIClassInfo* info = Find(name))
            NPGUIControl::AddControlFactory(info->name, info->factory);
}

// Each list gets the same path from the configuration, so that path must be set before this runs.
void LoadTemplatesXml()
{
    for (const char* name : kTemplateOrder)
        if (NPGUITemplateList* list = TemplatesOf(name))
            list->LoadAll(NPConfig::mGUITemplatePath);
}

// The blocks carry no class names here, so position alone says which list a block belongs to.
// After a failure the lists of later classes are untouched and still hold what they held before.
bool LoadTemplatesBin(NPStream& stream)
{
    for (const char* name : kTemplateOrder) {
        if (NPGUITemplateList* list = TemplatesOf(name)) {
            // Emptied before reading, so loading replaces the templates instead of adding to them,
            // and a failed block does not leave old entries mixed in.
            list->Clear();
            if (!list->LoadBin(stream))
                return false;
            continue;
        }
        // A block of a class without a table row cannot be read: only an
        // empty one lets the following blocks be found.
        uint32_t count = 0;
        // A block with a count of 0 is just these four bytes, so the stream then stands at the
        // next block.
        if (!NPBinHelper::ImportValue(stream, count) || count != 0)
            return false;
    }
    return true;
}

// Writes a zero count where there is no list, which is the form LoadTemplatesBin accepts for such
// a class; leaving it out would shift the blocks after it.
void SaveTemplatesBin(NPStream& stream)
{
    for (const char* name : kTemplateOrder) {
        if (NPGUITemplateList* list = TemplatesOf(name))
            list->SaveBin(stream);
        else
            NPBinHelper::ExportValue(stream, static_cast<uint32_t>(0));
    }
}

void ClearTemplates()
{
    for (const char* name : kTemplateOrder)
        if (NPGUITemplateList* list = TemplatesOf(name))
            list->Clear();
}
} // namespace NPGUIClassTable
