/*
 * Converts between a held value and its archive bytes, keeping objects and property lists apart.
 * Writing goes by which of the two members is set; reading goes by the root's class name, looked
 * up in a fixed table. A class missing from that table is not read back as an object.
 */
#include "MivoArchivable.h"

#include "MivoApiAdItem.h"
#include "MivoApiMessage.h"
#include "MivoApiObjectCoderImpl.h"
#include "MivoDataArray.h"
#include "MivoPluginMetadata.h"

namespace {

template <class T>
std::shared_ptr<SharingCoding> Make()
{
    return std::make_shared<T>();
}

// The classes whose archives the SDK reads back as objects, by the class
// name the archives record.
struct ArchiveClass
{
    const char* name;
    std::shared_ptr<SharingCoding> (*make)();
};

const ArchiveClass kArchiveClasses[] = {
    {"MivoApiMessage", &Make<MivoApiMessage>},         {"MivoApiObjectCoderImpl", &Make<MivoApiObjectCoderImpl>},
    {"MivoPluginMetadata", &Make<MivoPluginMetadata>}, {"MivoApiAdItem", &Make<MivoApiAdItem>},
    {"MivoDataArray", &Make<MivoDataArray>},
};

} // namespace

std::optional<SharingBytes> MivoArchivable::archivedData() const
{
    if (m_object)
        return SharingKeyedArchiver::archivedDataWithRootObject(*m_object);
    // Reached only without an object. A wrapper built from a null object has neither member set
    // and gives nothing.
    if (m_value)
        return SharingKeyedArchiver::archivedDataWithRootPropertyList(*m_value);
    return std::nullopt;
}

std::optional<MivoArchivable> MivoArchivable::unarchive(const SharingBytes& bytes)
{
    const std::string name = SharingKeyedUnarchiver::rootClassName(bytes);
    for (const ArchiveClass& cls : kArchiveClasses) {
        if (name != cls.name)
            continue;
        // The resolver ignores the name it is asked for, since the root's class was already
        // matched against this row.
        std::shared_ptr<SharingCoding> object =
            SharingKeyedUnarchiver::unarchiveRootObject(bytes, [&cls](const std::string&) { return cls.make(); });
        // Once the name has matched, a failed decode is final; the bytes are not tried as a
        // property list.
        if (!object)
            return std::nullopt;
        return MivoArchivable(std::move(object));
    }
    const std::optional<SharingPlistValue> value = SharingKeyedUnarchiver::unarchivePropertyList(bytes);
    if (!value)
        return std::nullopt;
    return MivoArchivable(*value);
}
