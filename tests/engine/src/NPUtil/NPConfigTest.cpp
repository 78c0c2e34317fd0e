/*
 * Checks how NPConfig fills its static members from a configuration file, and what stays when the
 * file is absent, malformed or incomplete. Each test writes its file into a temporary bundle
 * folder that LUMORA_BUNDLE points to, calls LoadConfig and looks at the members. As these are
 * shared by the whole process, the fixture resets them around every test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "LinuxPaths.h"
#include "NPConfig.h"
#include "TempDir.h"
#include "v3oFile.h"

namespace {
class NPConfigFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NPConfig::Reset();
        const char* old = std::getenv("LUMORA_BUNDLE");
        // Kept apart from the text because a variable that was set but empty has to be restored as
        // empty, not removed.
        m_hadBundle = old != nullptr;
        // Copied into a string since the setenv below may invalidate the pointer that getenv
        // returned.
        m_oldBundle = old ? old : "";
        setenv("LUMORA_BUNDLE", m_bundle.Path().c_str(), 1);
    }
    void TearDown() override
    {
        NPConfig::Reset();
        // A callback left behind by one test would otherwise still be called in a later one.
        NPConfig::sSysFontReplaced = nullptr;
        if (m_hadBundle)
            setenv("LUMORA_BUNDLE", m_oldBundle.c_str(), 1);
        else
            unsetenv("LUMORA_BUNDLE");
    }
    TempDir m_bundle;
    bool m_hadBundle = false;
    std::string m_oldBundle;
};

using NPConfigTest = NPConfigFixture;

// Holds the special cases as well as the plain keys: two path keys that feed the same member,
// sizes given both as attributes and as a comma-separated pair, an unknown element, and a Font
// without a Name. The elements stand side by side without a common root.
const char* const FULL_CONFIG = "<?xml version=\"1.0\"?>\n"
                                "<AssetMapPath>2DS/Asset</AssetMapPath>\n"
                                "<ResourceMeta>2DS/Meta</ResourceMeta>\n"
                                "<TemplatePath>GUI/Template</TemplatePath>\n"
                                "<LanguagePath>GUI/Language</LanguagePath>\n"
                                "<Desktop x=\"480\" y=\"320\"/>\n"
                                "<OriDesktop>1136,640</OriDesktop>\n"
                                "<Adapter>1</Adapter>\n"
                                "<ActionTime>33</ActionTime>\n"
                                "<BinaryLoad>True</BinaryLoad>\n"
                                "<GlobalLang>2</GlobalLang>\n"
                                "<GlobalCoef>1</GlobalCoef>\n"
                                "<Unknown>ignored</Unknown>\n"
                                "<SysFontList><Font Name=\"Sans\"/><Font Name=\"Serif\"/></SysFontList>\n"
                                "<ArtFontList><Font Name=\"Digits\"/><Font/></ArtFontList>\n";

// Global so that the lambda below can count without capturing anything.
int g_replacedCalls = 0;
} // namespace

TEST_F(NPConfigTest, WithoutTheFileTheDefaultsHold)
{
    NPConfig::mSysFontVec = {"stale"};
    NPConfig::LoadConfig("VOZodeve.npConfig");
    EXPECT_EQ(60, NPConfig::mActionTime);
    EXPECT_EQ(NPVector2(960.0f, 640.0f), NPConfig::mOriDesktop);
    EXPECT_EQ(NPVector2(0.0f, 0.0f), NPConfig::mGUIDesktop);
    EXPECT_FALSE(NPConfig::mBinaryLoad);
    EXPECT_EQ(0u, NPConfig::mGUIAdapter);
    EXPECT_EQ(0, NPConfig::mGlobalLang);
    EXPECT_EQ(0, NPConfig::mGlobalCoef);
    EXPECT_TRUE(NPConfig::m2DSResourceMeta.empty());
    EXPECT_TRUE(NPConfig::mSysFontVec.empty()); // the lists are emptied first
}

TEST_F(NPConfigTest, ReadsEveryKey)
{
    m_bundle.WriteFile("VOZodeve.npConfig", FULL_CONFIG);
    NPConfig::LoadConfig("VOZodeve.npConfig");
    EXPECT_EQ("2DS/Meta", NPConfig::m2DSResourceMeta); // ResourceMeta wins
    EXPECT_EQ("GUI/Template", NPConfig::mGUITemplatePath);
    EXPECT_EQ("GUI/Language", NPConfig::mGUILanguagePath);
    EXPECT_EQ(NPVector2(480.0f, 320.0f), NPConfig::mGUIDesktop);
    EXPECT_EQ(NPVector2(1136.0f, 640.0f), NPConfig::mOriDesktop);
    EXPECT_EQ(1u, NPConfig::mGUIAdapter);
    EXPECT_EQ(33, NPConfig::mActionTime);
    EXPECT_TRUE(NPConfig::mBinaryLoad);
    EXPECT_EQ(2, NPConfig::mGlobalLang);
    EXPECT_EQ(1, NPConfig::mGlobalCoef);
    EXPECT_EQ((std::vector<std::string>{"Sans", "Serif"}), NPConfig::mSysFontVec);
    // A font without a Name attribute gives an empty name.
    EXPECT_EQ((std::vector<std::string>{"Digits", ""}), NPConfig::mArtFontVec);
}

TEST_F(NPConfigTest, AssetMapPathAloneIsUsedAndEmptyElementsChangeNothing)
{
    // The empty ActionTime leaves the default of 60, and "Yes" doesn't count as true for
    // BinaryLoad.
    m_bundle.WriteFile("cfg.npConfig",
                       "<AssetMapPath>2DS/Asset</AssetMapPath><ActionTime/><BinaryLoad>Yes</BinaryLoad>");
    NPConfig::LoadConfig("cfg.npConfig");
    EXPECT_EQ("2DS/Asset", NPConfig::m2DSResourceMeta);
    EXPECT_EQ(60, NPConfig::mActionTime);
    EXPECT_FALSE(NPConfig::mBinaryLoad);
}

TEST_F(NPConfigTest, LoadingTwiceDoesNotDuplicateFontNames)
{
    m_bundle.WriteFile("VOZodeve.npConfig", FULL_CONFIG);
    NPConfig::LoadConfig("VOZodeve.npConfig");
    // The second load empties the lists before filling them; appending would give four system
    // fonts, not two.
    NPConfig::LoadConfig("VOZodeve.npConfig");
    EXPECT_EQ(2u, NPConfig::mSysFontVec.size());
    EXPECT_EQ(2u, NPConfig::mArtFontVec.size());
}

TEST_F(NPConfigTest, MalformedFileKeepsMembers)
{
    // 45 is neither the default 60 nor the 33 in the file, so the check tells a kept value from a
    // reset or a half-applied load. The ActionTime element is complete and comes before the broken
    // tag, so nothing may be applied until the whole file has parsed.
    NPConfig::mActionTime = 45;
    m_bundle.WriteFile("VOZodeve.npConfig", "<ActionTime>33</ActionTime><Broken");
    NPConfig::LoadConfig("VOZodeve.npConfig");
    EXPECT_EQ(45, NPConfig::mActionTime);
}

TEST_F(NPConfigTest, NeverReadFromTheUpdateFolder)
{
    m_bundle.WriteFile("VOZodeve.npConfig", "<ActionTime>33</ActionTime>");
    // Puts a rival copy with 99 into the update folder and names it in Upgrade.list. Reading 33
    // afterwards proves that the bundle's file was used although an update was listed.
    const std::string upgrade = LinuxPaths::Join(TestUserDir(), "Library/Caches/Upgrade");
    ASSERT_TRUE(LinuxPaths::MakeDirs(upgrade));
    FILE* f = std::fopen((upgrade + "/VOZodeve.npConfig").c_str(), "wb");
    std::fputs("<ActionTime>99</ActionTime>", f);
    std::fclose(f);
    f = std::fopen((upgrade + "/Upgrade.list").c_str(), "wb");
    std::fputs("VOZodeve.npConfig\n", f);
    std::fclose(f);
    // Has to come after the list is written and closed, or the reload would not see the entry.
    v3oFileReloadUpdateList();

    NPConfig::LoadConfig("VOZodeve.npConfig");
    EXPECT_EQ(33, NPConfig::mActionTime);

    // Takes the list away again so that later file lookups don't find this entry.
    std::remove((upgrade + "/Upgrade.list").c_str());
    v3oFileShutDown();
}

TEST_F(NPConfigTest, ReplaceSysFontInRangeOnly)
{
    NPConfig::mSysFontVec = {"A", "B"};
    g_replacedCalls = 0;
    NPConfig::sSysFontReplaced = [] { ++g_replacedCalls; };
    // Valid indices are 0 and 1. An index out of range changes no name and must not trigger the
    // callback either.
    NPConfig::ReplaceSysFont(2, "C"); // equal to the count: nothing
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), NPConfig::mSysFontVec);
    EXPECT_EQ(0, g_replacedCalls);
    NPConfig::ReplaceSysFont(1, "C");
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), NPConfig::mSysFontVec);
    EXPECT_EQ(1, g_replacedCalls);
    NPConfig::sSysFontReplaced = nullptr;
    NPConfig::ReplaceSysFont(0, "D"); // works without the text library
    EXPECT_EQ("D", NPConfig::mSysFontVec[0]);
}
