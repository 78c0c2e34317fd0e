/*
 * Dictionary lookup that never inserts; the returned pointer lives only as long as the entry.
 */
#include "SharingPlistValue.h"

const SharingPlistValue* SharingPlistValue::find(const std::string& key) const
{
    const Dictionary* dict = asDictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}
