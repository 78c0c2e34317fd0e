/*
 * Exercises effect files from XML text to running particles: loading, rejecting, saving,
 * instancing and child effects. Each test writes its text through the fixture's helpers and reads
 * it back with Load(), which leaves its verdict in a shared flag. A loaded effect serves as a
 * template; to run it, a test calls CreateInstance(), then Active(), and then feeds time through
 * Update(). The child effect tests step by 0.1 and give the parent equal minimum and maximum
 * bursts and lifetimes, so that counts and ends are predictable.
 */
#include <fstream>
#include <sstream>

#include "NPParticleLookMODs.h"
#include "NPParticleSpawnMODs.h"
#include "ParticleFixture.h"

namespace {
class EffectFile : public ParticleFixture
{
protected:
    std::string ReadFile(const std::string& path) const
    {
        // Binary mode keeps line endings as they are on disk, which matters when two saved files
        // are compared byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Returns the effect even when loading fails, so that tests can inspect what a failed load
    // leaves behind. The result goes into `loaded`, which the next call overwrites; check it
    // before loading again.
    NPOwned<NPParticleSFX> Load(const std::string& path)
    {
        auto effect = NPMakeOwned<NPParticleSFX>();
        loaded = effect->LoadFromXML(path);
        return effect;
    }
    bool loaded = false;
};

TEST_F(EffectFile, DefaultSourcesSaveOnlyRateAmountAndTexture)
{
    auto effect = Load(Effect("two.particle", Source("") + Source("")));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(effect->GetSources().size(), 2u);
    const std::string out = Root() + "saved.particle";
    ASSERT_TRUE(effect->SaveIntoXML(out));
    TiXmlDocument doc;
    ASSERT_TRUE(doc.Parse(ReadFile(out).c_str()) != nullptr || !doc.Error());
    // The declaration has to be the very first node, so nothing may be written ahead of it.
    const TiXmlDeclaration* declaration = doc.FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "UTF8");
    EXPECT_STREQ(declaration->Standalone(), "");
    int sources = 0;
    // An effect file has no single root element: each source stands at the top level, so the walk
    // goes over the siblings of the document's first element.
    for (TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        EXPECT_EQ(e->ValueStr(), "NPParticleSpriteSRC");
        std::vector<std::string> keys;
        for (TiXmlElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement())
            keys.push_back(k->ValueStr());
        // The comparison is exact, in order as well as content. A source left at its defaults
        // writes just these three keys, and any further key that gets saved without need fails
        // here.
        EXPECT_EQ(keys, (std::vector<std::string>{"SpawnRate", "MaxAmount", "BaseTexel"}));
        EXPECT_STREQ(e->FirstChildElement("BaseTexel")->GetText(), (Root() + "white.png").c_str());
        ++sources;
    }
    EXPECT_EQ(sources, 2);
}

TEST_F(EffectFile, HashDecidesTheClassAndOnlyDecimalHashesCount)
{
    const std::string circle = std::to_string(NPParticleCircleSpawnMOD::kTypeHash);
    // The first entry names one class in Type but carries the circle hash, and the hash wins. The
    // others must yield no modifier: a hexadecimal hash, no hash at all, a zero, and the circle
    // hash with an extra digit 9 at its end.
    auto effect =
        Load(Effect("mods.particle", Source("<MOD Type=\"NPParticleFixedColorMOD\" Hash=\"" + circle + "\"/>" +
                                            "<MOD Type=\"NPParticleCircleSpawnMOD\" Hash=\"0x85849DEA\"/>" +
                                            "<MOD Type=\"NPParticleCircleSpawnMOD\"/>" + "<MOD Hash=\"0\"/>" +
                                            "<MOD Hash=\"" + circle + "9\"/>")));
    ASSERT_TRUE(loaded);
    const auto& mods = effect->GetSources()[0]->GetModifiers();
    // Unusable modifiers are dropped one by one and the load still succeeds, unlike a broken
    // source, which fails the whole file.
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0]->GetRTTI(), &NPParticleCircleSpawnMOD::sRTTI);
}

struct BrokenCase
{
    const char* name;
    std::string text;
};

// Some cases put a valid source ahead of the broken one. The effect must still end up with no
// sources, so a load that fails midway may not keep what it had already read.
TEST_F(EffectFile, ABrokenSourceFailsTheWholeFile)
{
    const std::string good = Source("");
    // 4294967295 is the largest 32-bit unsigned value, so it catches a limit check that wraps
    // around; the limit plus one catches a check that is off by one. "Cut off" keeps the first
    // half of a valid source, so its elements are never closed.
    const BrokenCase cases[] = {
        {"empty BaseTexel", good + "<NPParticleSpriteSRC><BaseTexel></BaseTexel></NPParticleSpriteSRC>"},
        {"no BaseTexel", "<NPParticleSpriteSRC><SpawnRate>3</SpawnRate></NPParticleSpriteSRC>"},
        {"missing child effect", Source("<ChildFxFile>" + Root() + "absent.particle</ChildFxFile>")},
        {"pool past the limit", Source("<MaxAmount>4294967295</MaxAmount>")},
        {"pool one past the limit",
         Source("<MaxAmount>" + std::to_string(NPParticleCommonSRC::kMaxAmountLimit + 1) + "</MaxAmount>")},
        {"unknown blend mode", Source("<BlendMode>4</BlendMode>")},
        {"not XML", std::string("\x01\xff<<NPParticleSpriteSRC", 22)},
        {"cut off", good.substr(0, good.size() / 2)},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto effect = Load(Effect("broken.particle", c.text));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(effect->IsLoaded());
        EXPECT_TRUE(effect->GetSources().empty());
        // A failed effect cannot serve as a template, so asking it for an instance gives null and
        // not an empty effect.
        EXPECT_EQ(effect->CreateInstance(), nullptr);
    }
}

TEST_F(EffectFile, OtherTopLevelElementsAreSkipped)
{
    // The unknown elements stand before and after the valid source, so the loader has to go on
    // past the first one it does not know.
    auto effect = Load(Effect("mixed.particle", "<Effect/>" + Source("") + "<NPParticleOtherSRC/>"));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(effect->GetSources().size(), 1u);
}

TEST_F(EffectFile, InstancesCopyTheTemplateAndMakeNoInstances)
{
    auto effect =
        Load(Effect("inst.particle", Source("<Scale>3</Scale><RepeatTimes>2</RepeatTimes>" +
                                            Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash) +
                                            Mod("NPParticleFixedColorMOD", NPParticleFixedColorMOD::kTypeHash,
                                                "<BaseColorG>0.5</BaseColorG>"))));
    ASSERT_TRUE(loaded);
    NPOwned<NPParticleSFX> instance = effect->CreateInstance();
    ASSERT_NE(instance, nullptr);
    // An instance has the template's path and sources but does not count as loaded, and that goes
    // with CreateInstance() returning null on it below.
    EXPECT_FALSE(instance->IsLoaded());
    EXPECT_FALSE(instance->IsActive());
    EXPECT_EQ(instance->GetPath(), effect->GetPath());
    EXPECT_EQ(instance->CreateInstance(), nullptr);
    ASSERT_EQ(instance->GetSources().size(), 1u);
    // This reference points into the instance, so it also shows the state after Active() further
    // down.
    const NPParticleCommonSRC& copy = *instance->GetSources()[0];
    EXPECT_EQ(copy.RepeatTimes, 2u);
    EXPECT_EQ(copy.Scale, 1.0f); // not copied
    ASSERT_EQ(copy.GetModifiers().size(), 2u);
    EXPECT_EQ(copy.GetModifiers()[1]->GetRTTI(), &NPParticleFixedColorMOD::sRTTI);
    // The unchecked cast relies on the class compared through RTTI just above, and on modifiers
    // keeping their order: lifetime first, colour second.
    EXPECT_EQ(static_cast<const NPParticleFixedColorMOD&>(*copy.GetModifiers()[1]).BaseColorG, 0.5f);
    instance->Active();
    EXPECT_TRUE(instance->IsActive());
    // The loop counter starts at 1, not 0, once the effect is activated; RepeatTimes is 2 here, so
    // the count and the limit are separate values.
    EXPECT_EQ(copy.GetLoop(), 1u);
}

TEST_F(EffectFile, SavingAndLoadingAgainKeepsEveryKey)
{
    // Values that a save could easily lose or change: a fraction, a named flag, explicit zeros,
    // and a curve with one bezier and one linear key whose angles are in degrees.
    const std::string keys =
        "<SpawnRate>12.5</SpawnRate><MaxAmount>40</MaxAmount><XFormMode>1</XFormMode><AutoUpDir>True</AutoUpDir>"
        "<InitDelayTime>0.5</InitDelayTime><Duration>2</Duration><RepeatTimes>0</RepeatTimes>"
        "<MaxExtraBrust>4</MaxExtraBrust><MinExtraBrust>2</MinExtraBrust><TilingU>4</TilingU><TilingV>2</TilingV>"
        "<BlendMode>2</BlendMode><Origin>0</Origin>" +
        Mod("NPParticleCurvedColorMOD", 2247798946u,
            "<CurveR><CurveKey Mode=\"1\" Key=\"0\" Ret=\"1\" Enter=\"0\" Leave=\"45\"/>"
            "<CurveKey Mode=\"0\" Key=\"1\" Ret=\"0.25\" Enter=\"-30\" Leave=\"0\"/></CurveR>");
    auto effect = Load(Effect("all.particle", "<NPParticleSpriteSRC Name=\"sparks\">" + keys + "<BaseTexel>" + Root() +
                                                  "white.png</BaseTexel></NPParticleSpriteSRC>"));
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(effect->SaveIntoXML(Root() + "first.particle"));
    auto again = Load(Root() + "first.particle");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(again->SaveIntoXML(Root() + "second.particle"));
    const std::string first = ReadFile(Root() + "first.particle");
    // The two saved files are compared with each other, not with the handwritten text, whose
    // layout and key order may differ. A key lost in the first save would be missing from both,
    // which is why single keys are looked up afterwards.
    EXPECT_EQ(first, ReadFile(Root() + "second.particle"));
    EXPECT_NE(first.find("Name=\"sparks\""), std::string::npos);
    EXPECT_NE(first.find("<Origin>0</Origin>"), std::string::npos);
    // The angle must come back as 45 degrees exactly, whatever form the curve holds it in while
    // loaded.
    EXPECT_NE(first.find("Leave=\"45\""), std::string::npos);
}

TEST_F(EffectFile, ChildEffectsFollowTheirParticles)
{
    const std::string child =
        Effect("child.particle", Source("<MaxAmount>4</MaxAmount>" +
                                        Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash)));
    // With a spawn rate of 0 and a burst fixed at 3, all particles come from the burst, and
    // MaxAmount 3 leaves room for exactly that many. Their lifetime is fixed at 0.5.
    auto effect = Load(Effect(
        "parent.particle",
        Source(
            "<MaxAmount>3</MaxAmount><SpawnRate>0</SpawnRate><Duration>0.1</Duration><MinExtraBrust>3</MinExtraBrust>"
            "<MaxExtraBrust>3</MaxExtraBrust><PassOnColor>True</PassOnColor><ChildFxFile>" +
            child + "</ChildFxFile>" +
            Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash,
                "<MinBaseLifetime>0.5</MinBaseLifetime><MaxBaseLifetime>0.5</MaxBaseLifetime>"))));
    ASSERT_TRUE(loaded);
    const NPParticleSFX* childTemplate = effect->GetSources()[0]->GetChildTemplate();
    ASSERT_NE(childTemplate, nullptr);
    EXPECT_TRUE(childTemplate->IsSubEffect());
    NPOwned<NPParticleSFX> instance = effect->CreateInstance();
    effect.reset(); // instances keep the shared child template alive
    ASSERT_NE(instance, nullptr);
    instance->Active();
    instance->Update(0.1f);
    NPParticleCommonSRC& source = *instance->GetSources()[0];
    ASSERT_EQ(source.GetLiveCount(), 3u);
    // A plain pointer into the instance's data. It is read again after the particle has died, so
    // the child object has to remain allocated until then.
    NPParticleSFX* childFx = source.GetLiveParticle(0)->mChildFX;
    ASSERT_NE(childFx, nullptr);
    EXPECT_TRUE(childFx->IsActive());
    // Together with the first update this makes 0.4, still below the lifetime of 0.5, so there are
    // particles left to draw.
    for (int i = 0; i < 3; ++i)
        instance->Update(0.1f);
    instance->Render();
    EXPECT_GE(Step().GetHAPackCount(), 1u);
    // The limit of ten steps keeps the test from hanging if the effect never ends; the check after
    // the loop then reports it.
    for (int i = 0; i < 10 && instance->IsActive(); ++i)
        instance->Update(0.1f);
    EXPECT_FALSE(instance->IsActive());
    EXPECT_FALSE(childFx->IsActive()); // cut off with its particle
}
} // namespace

namespace {
// Covers WaitChildFX: a particle whose own time is up keeps its slot while its child effect is
// still running. The child must be told to finish, not be cut off as in the test above, and the
// particle may go once the child has become inactive.
TEST_F(EffectFile, WaitingParticlesStayAtTheEndOfLifeUntilTheirChildStops)
{
    // The child's burst lives 1 s; the parent's particle 0.2 s.
    const std::string child =
        Effect("slow.particle",
               Source("<SpawnRate>0</SpawnRate><MinExtraBrust>2</MinExtraBrust><MaxExtraBrust>2</MaxExtraBrust>" +
                      Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash,
                          "<MinBaseLifetime>1</MinBaseLifetime><MaxBaseLifetime>1</MaxBaseLifetime>")));
    auto effect = Load(Effect(
        "waiting.particle",
        Source(
            "<MaxAmount>1</MaxAmount><SpawnRate>0</SpawnRate><Duration>0.1</Duration><MinExtraBrust>1</MinExtraBrust>"
            "<MaxExtraBrust>1</MaxExtraBrust><WaitChildFX>True</WaitChildFX><ChildFxFile>" +
            child + "</ChildFxFile>" +
            Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash,
                "<MinBaseLifetime>0.2</MinBaseLifetime><MaxBaseLifetime>0.2</MaxBaseLifetime>"))));
    ASSERT_TRUE(loaded);
    NPOwned<NPParticleSFX> instance = effect->CreateInstance();
    instance->Active();
    NPParticleCommonSRC& source = *instance->GetSources()[0];
    for (int i = 0; i < 5; ++i) // 0.4 s: past the parent's lifetime
        instance->Update(0.1f);
    ASSERT_EQ(source.GetLiveCount(), 1u);
    // Age is a fraction of the lifetime, not seconds. 0.4 s against a lifetime of 0.2 s would give
    // 2, so a waiting particle is held at 1.
    EXPECT_EQ(source.GetLiveParticle(0)->mAge, 1.0f);
    NPParticleSFX* childFx = source.GetLiveParticle(0)->mChildFX;
    // Finishing is not the same as stopped: the child is still active here and plays out the
    // particles it has.
    EXPECT_TRUE(childFx->IsFinishing());
    int steps = 0;
    // The child is tested before each update, so the parent's particle must be present whenever
    // the child is still active. Fifty steps, or 5 s, bound the wait.
    while (childFx->IsActive() && steps < 50) {
        EXPECT_EQ(source.GetLiveCount(), 1u);
        instance->Update(0.1f);
        ++steps;
    }
    EXPECT_GE(steps, 5); // about 0.7 s of the child's burst was left
    // The loop ends as soon as the child is inactive. One further update gives the parent the
    // chance to notice that and release its particle.
    instance->Update(0.1f);
    EXPECT_EQ(source.GetLiveCount(), 0u);
}
} // namespace
