#pragma once

#include <string>

#include <tinyxml.h>

#include "AllocObject.h"

namespace Lumora {

// An XML configuration document read from its ".ocry" file: the document is
// named by the enciphered file name of the plain path it was built with.
class EncryptTiXmlDocument : public TiXmlDocument, public Vezaz::AllocObject<Vezaz::StdAlloc>
{
public:
    explicit EncryptTiXmlDocument(const std::string& path);

    // Loads, checks, deciphers and parses the file. True only when the file
    // passed its check and the XML parsed; parse errors stay in the
    // document's error state.
    bool LoadFile(TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

    bool IsLoaded() const { return m_bLoaded; }
    const std::string& GetDigest() const { return m_strMD5; }

private:
    bool m_bLoaded;
    std::string m_strMD5;
};

} // namespace Lumora
