// Property lists and what is read from them: the binary and XML readers, the
// binary writer on what was read (read back again), keyed archives, and the
// chat SDK's records built from a dictionary with every reader and
// conversion.
//
// Input: a mode byte (0 property list, 1 keyed archive, 2 chat record), then
// the bytes.
#include "AppCommunicateData.h"
#include "FuzzSupport.h"
#include "SharingKeyedArchive.h"
#include "SharingPropertyList.h"

#include <memory>

namespace {

struct Item : SharingCoding
{
    std::string className() const override { return "AppSettingItem"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override
    {
        coder.encodeObject("appID", appID);
        coder.encodeBool("flag", flag);
        if (child)
            coder.encodeObject("child", child.get());
    }
    bool initWithCoder(SharingKeyedUnarchiver& coder) override
    {
        appID = coder.decodeString("appID");
        flag = coder.decodeBool("flag");
        coder.decodeData("data");
        coder.decodeInteger("n");
        coder.decodeDouble("d");
        if (coder.classNameForKey("child") == className()) {
            child = std::make_unique<Item>();
            return coder.decodeObject("child", *child);
        }
        return true;
    }
    std::optional<std::string> appID;
    bool flag = false;
    std::unique_ptr<Item> child;
};

void Record(const SharingPlistValue& plist)
{
    const auto* dict = plist.asDictionary();
    if (!dict)
        return;
    AppCommunicateData record(*dict);
    record.DataToReq();
    record.DataToResp();
    record.authRequest();
    record.authResp();
    record.textMessage();
    if (auto message = record.mediaMessage()) {
        AppCommunicateData again;
        again.initCommonField(kTesselCmdMediaMessage);
        again.MakeMediaMessage(*message);
    }
    record.mediaInternalMessage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const SharingBytes bytes(input.Data(), input.Data() + input.Left());
    switch (mode % 3) {
    case 0: {
        const auto plist = SharingPropertyList::Read(bytes);
        if (!plist)
            break;
        const auto written = SharingPropertyList::WriteBinary(*plist);
        if (written && !SharingPropertyList::Read(*written))
            __builtin_trap(); // what we write we must read
        break;
    }
    case 1: {
        Item item;
        if (SharingKeyedUnarchiver::unarchiveRootObject(bytes, item))
            SharingKeyedArchiver::archivedDataWithRootObject(item);
        break;
    }
    case 2:
        if (const auto plist = SharingPropertyList::Read(bytes))
            Record(*plist);
        break;
    }
    return 0;
}
