/*
 * Writes a CSV language table to a temporary folder and restarts NPGUILanguage on it. The
 * destructor shuts the language down while the folder still exists, since members are destroyed
 * after its body.
 */
#pragma once

#include <map>
#include <string>

#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "TempDir.h"

// A language table whose row i is text id i: "text<i>" unless given.
class TestLanguage
{
public:
    TestLanguage(const std::map<int, std::string>& texts, int rows = 520)
    {
        std::string csv = "key,number,en\n";
        // Ids outside the rows are ignored: with 520 rows the last one is 519.
        for (int id = 0; id < rows; ++id) {
            auto found = texts.find(id);
            csv += "t" + std::to_string(id) + ",0," +
                   (found != texts.end() ? found->second : "text" + std::to_string(id)) + "\n";
        }
        m_dir.WriteFile("Language.csv", csv);
        NPGUILanguage::ShutDown();
        NPConfig::mGUILanguagePath = m_dir.Path() + "/";
        NPGUILanguage::Init();
    }
    ~TestLanguage()
    {
        NPGUILanguage::ShutDown();
        NPConfig::mGUILanguagePath.clear();
    }

private:
    TempDir m_dir;
};
