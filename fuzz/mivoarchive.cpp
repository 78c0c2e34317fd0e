// Keyed archives the messaging app leaves on the shared pasteboards: a
// share message (`MivoApiMessage::unarchive`, with its object coder), any
// pasteboard value (`MivoArchivable::unarchive`: the registry's and the ad
// list's `MivoDataArray`, plug-in records, ad items, dictionaries) with the
// list's entries read in turn, and the layout payload of a share
// (`SharingKeyedUnarchiver::unarchivePropertyList` into
// `MivoApiCommonContentObject::objectWithDictionary`). What is read is
// archived again, as the SDK does when it writes a list back.
//
// Input: a mode byte (0 message, 1 pasteboard value, 2 layout payload), then
// the archive's bytes.
#include "FuzzSupport.h"
#include "MivoApiMessage.h"
#include "MivoArchivable.h"
#include "MivoDataArray.h"

#include <string>

namespace {

void Message(const SharingBytes& bytes)
{
    if (const std::shared_ptr<MivoApiMessage> message = MivoApiMessage::unarchive(bytes))
        message->archivedData();
}

void Value(const SharingBytes& bytes)
{
    const std::optional<MivoArchivable> value = MivoArchivable::unarchive(bytes);
    if (!value)
        return;
    value->archivedData();
    if (const std::shared_ptr<MivoDataArray> list = value->as<MivoDataArray>()) {
        for (const std::optional<MivoArchivable>& entry : list->objectArray())
            if (entry)
                entry->archivedData();
    }
}

void Layout(const SharingBytes& bytes)
{
    const std::optional<SharingPlistValue> value = SharingKeyedUnarchiver::unarchivePropertyList(bytes);
    if (!value || !value->asDictionary())
        return;
    if (const auto layout = MivoApiCommonContentObject::objectWithDictionary(*value->asDictionary()))
        layout->toDictionary();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const std::string rest = input.Rest();
    const SharingBytes bytes(rest.begin(), rest.end());
    switch (mode % 3) {
    case 0: Message(bytes); break;
    case 1: Value(bytes); break;
    default: Layout(bytes); break;
    }
    return 0;
}
