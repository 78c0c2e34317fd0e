/*
 * Converts between a map of coded payloads and a map of payload objects, both under the same
 * integer keys. On the way in, the key picks the decoder: the two strategy keys have fixed classes
 * and other keys go through the shared registry. On the way out, each object that can write itself
 * is coded into its own byte buffer, and the resulting map is written as one field. Records are
 * spread over and gathered from the payloads through the AnaPkgElementsProtocol interface.
 */
#include "NSMixPackage.h"

#include "AnaLocalObjInitWithQuilletProtocol.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "BriskInputStream.h"
#include "BriskOutputStream.h"
#include "NSSecurityStrategyPackage.h"
#include "NSUploadStrategyPackage.h"

// A null model gives an empty package rather than a null pointer, so callers need no null check on
// the result.
std::shared_ptr<NSMixPackage> NSMixPackage::initWithMXQuilletModel(const QuilletModel* model)
{
    auto mix = std::make_shared<NSMixPackage>();
    if (!model)
        return mix;
    for (const auto& entry : *model) {
        const std::vector<char>& bytes = entry.second;
        // Only the registry branch reads from this stream; the strategy branches decode from the
        // bytes themselves.
        analyticsplover::BriskInputStream is(bytes.data(), bytes.size());
        if (entry.first == kAnaKeyUploadStrategy) {
            auto upload = analyticsplover::readTopLevel<strategy::UploadStrategyPackage>(bytes);
            mix->mixMap[entry.first] = NSUploadStrategyPackage::initWithUpQuilletModel(&upload);
        } else if (entry.first == kAnaKeySecurityStrategy) {
            auto security = analyticsplover::readTopLevel<strategy::SecurityStrategyPackage>(bytes);
            mix->mixMap[entry.first] = NSSecurityStrategyPackage::initWithSecQuilletModel(&security);
        } else if (AnaObjectFactory factory =
                       AnaProtocolDataRegister::sharedInstance().getResponseObjectType(entry.first)) {
            std::shared_ptr<AnaObject> payload = factory();
            // An object that lacks the reading interface is dropped, just like a key with no
            // registered class.
            if (auto* reader = dynamic_cast<AnaLocalObjInitWithQuilletProtocol*>(payload.get())) {
                reader->initLocalObjWithQuilletBuffer(&is);
                mix->mixMap[entry.first] = payload;
            }
        }
    }
    return mix;
}

void NSMixPackage::createQuilletModle(QuilletModel* model) const
{
    if (!model)
        return;
    for (const auto& entry : mixMap) {
        // A payload without the writing interface is skipped, so the model can end up with fewer
        // entries than mixMap. Entries already in the model under other keys stay.
        if (auto* writer = dynamic_cast<AnaNSObjTransToBriskBufferProtocol*>(entry.second.get())) {
            analyticsplover::BriskOutputStream os;
            writer->setDataToBuffer(&os);
            (*model)[entry.first] = os.bytes();
        }
    }
}

void NSMixPackage::setDataToBuffer(analyticsplover::BriskOutputStream* os)
{
    if (!os)
        return;
    QuilletModel model;
    createQuilletModle(&model);
    os->write(model, 0);
}

void NSMixPackage::addUploadElements(const AnaObjectList& records)
{
    AnaProtocolDataRegister& registry = AnaProtocolDataRegister::sharedInstance();
    // An empty batch creates no payload objects and leaves mixMap as it was.
    if (records.empty())
        return;
    for (int key : registry.getRequestObjectTypeKeys()) {
        AnaObjectFactory factory = registry.getRequestObjectType(key);
        if (!factory)
            continue;
        std::shared_ptr<AnaObject> payload = factory();
        // Each taker gets the full list, not a share of it, and replaces what mixMap held under
        // its key.
        if (auto* taker = dynamic_cast<AnaPkgElementsProtocol*>(payload.get())) {
            taker->addPkgElements(records);
            mixMap[key] = payload;
        }
    }
}

// Duplicates are not removed: a record that two payloads return is listed twice.
AnaObjectList NSMixPackage::getUploadElements() const
{
    AnaObjectList all;
    for (const auto& entry : mixMap) {
        if (auto* holder = dynamic_cast<AnaPkgElementsProtocol*>(entry.second.get())) {
            AnaObjectList some = holder->getPkgElements();
            all.insert(all.end(), some.begin(), some.end());
        }
    }
    return all;
}
