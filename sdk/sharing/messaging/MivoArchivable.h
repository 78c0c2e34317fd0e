#pragma once

#include "SharingKeyedArchive.h"

#include <memory>
#include <optional>

// One value the messaging SDK keeps on its pasteboards as a keyed archive:
// an object of one of the SDK's archive classes (MivoApiMessage,
// MivoApiObjectCoderImpl, MivoPluginMetadata, MivoApiAdItem, MivoDataArray)
// or a property-list value written as the platform's collections (the
// large-data dictionary of a share).
class MivoArchivable
{
public:
    MivoArchivable(std::shared_ptr<SharingCoding> object) : m_object(std::move(object)) {}
    MivoArchivable(const SharingPlistValue& value) : m_value(std::make_shared<const SharingPlistValue>(value)) {}

    // Null for a property-list value.
    const std::shared_ptr<SharingCoding>& object() const { return m_object; }
    // The object when it is a T, else null.
    template <class T>
    std::shared_ptr<T> as() const
    {
        return std::dynamic_pointer_cast<T>(m_object);
    }
    // Null for an object.
    const SharingPlistValue* propertyList() const { return m_value.get(); }

    // The archive bytes; nothing when the value cannot be archived (a null
    // object, a bare UID, a graph deeper than the archiver goes).
    std::optional<SharingBytes> archivedData() const;
    // The value of an archive: an object when the root names one of the
    // SDK's archive classes, else the root as a property-list value; nothing
    // for damaged bytes or a root that is neither.
    static std::optional<MivoArchivable> unarchive(const SharingBytes& bytes);

private:
    std::shared_ptr<SharingCoding> m_object;
    // Shared, as the phone's values are; set only when m_object is null.
    std::shared_ptr<const SharingPlistValue> m_value;
};
