/*
 * Factories are registered before the templates load, and texts and templates are in place before
 * the desktop and the touch, text-input and dialog managers start. ShutDown releases them in that
 * same order.
 */
#include "NPGUILib.h"

#include "NPConfig.h"
#include "NPFile.h"
#include "NPGUIClassTable.h"
#include "NPGUIDesktop.h"
#include "NPGUIDialogFactoryMgr.h"
#include "NPGUIImeManager.h"
#include "NPGUILanguage.h"
#include "NPGUITouchProc.h"

void NPGUILib::Init()
{
    NPGUIClassTable::RegisterFactories();
    NPGUILanguage::Init();
    AllTempLoad();
    NPGUIDesktop::Init();
    NPGUITouchProc::Init();
    NPGUIImeManager::Init();
    NPGUIDialogFactoryMgr::Init();
}

void NPGUILib::ShutDown()
{
    NPGUILanguage::ShutDown();
    DelTempList();
    NPGUIDesktop::ShutDown();
    NPGUITouchProc::ShutDown();
    NPGUIImeManager::ShutDown();
    NPGUIDialogFactoryMgr::ShutDown();
}

void NPGUILib::AllTempLoad()
{
    if (!NPConfig::mBinaryLoad) {
        NPGUIClassTable::LoadTemplatesXml();
        return;
    }
    // Clearing comes before the open, so a file that does not open leaves the lists empty instead
    // of holding earlier templates.
    NPGUIClassTable::ClearTemplates();
    NPFile file;
    const std::string path = NPConfig::mGUITemplatePath + kBinTemplateFile;
    if (file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR))
        NPGUIClassTable::LoadTemplatesBin(file);
}

void NPGUILib::DelTempList()
{
    NPGUIClassTable::ClearTemplates();
}
