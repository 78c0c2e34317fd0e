#include "EncryptTiXmlDocument.h"

#include "Debug.h"
#include "EncryptFile.h"

namespace Lumora {

namespace {

constexpr size_t kParsePadding = 8;

// Every "\r\n" pair and every lone "\r" becomes one "\n"; the text ends at
// its first zero byte.
std::string NormaliseLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

EncryptTiXmlDocument::EncryptTiXmlDocument(const std::string& path)
    : TiXmlDocument(GetEncryptFileName(path).c_str()), m_bLoaded(false)
{}

bool EncryptTiXmlDocument::LoadFile(TiXmlEncoding encoding)
{
    const std::string name = Value();
    std::string image;
    ReadEncryptedImage(name, "rb", image);
    if (image.size() <= ENCRYPT_HEAD_SIZE) {
        Debug::Assert(false, ("0 Size of File : " + name).c_str());
        return false;
    }

    std::string plain;
    if (!DecodeEncryptedFile(image, plain, m_strMD5)) {
        Debug::Trace("%s\n", ("MD5 Check failed of file : " + name).c_str());
        m_bLoaded = false;
        return false;
    }

    std::string text = NormaliseLineEnds(plain);
    // TinyXML 2.6 steps over a multi-byte UTF-8 character whole, so a damaged
    // document that ends inside one makes it read past the terminating zero;
    // zeros behind the text stop it there.
    text.append(kParsePadding, '\0');
    Parse(text.c_str(), nullptr, encoding);
    // A document that does not parse is a failed load, not an empty success.
    m_bLoaded = !Error();
    return m_bLoaded;
}

} // namespace Lumora
