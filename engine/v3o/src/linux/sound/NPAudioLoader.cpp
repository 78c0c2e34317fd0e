/*
 * Finds a reader for a sound file by its extension and lets it parse the file. Init builds the one
 * shared instance with its readers; Read then goes through them in order, opening the path anew
 * for each that accepts the extension, until one succeeds.
 */
#include "NPAudioLoader.h"

#include "NPAudioReaderOGG.h"
#include "NPAudioReaderWAV.h"
#include "v3oFile.h"

NP_IMPLEMENT_RTTI(NPAudioLoader, NPObjectRef)

NPAudioLoader* NPAudioLoader::sInstance = nullptr;

namespace {

// The text from the last "." on; empty without one.
std::string ExtensionOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    // The dot is kept, as the readers compare with it: "a/b.ogg" gives ".ogg".
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

} // namespace

void NPAudioLoader::Init()
{
    if (sInstance)
        return;
    sInstance = new NPAudioLoader();
    sInstance->AddReader(new NPAudioReaderWAV());
    sInstance->AddReader(new NPAudioReaderOGG());
}

void NPAudioLoader::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NPAudioLoader::~NPAudioLoader() = default;

void NPAudioLoader::AddReader(NPAudioReader* reader)
{
    if (!reader)
        return;
    // A second unique_ptr to the same reader would delete it twice.
    for (const auto& held : m_readers)
        if (held.get() == reader)
            return;
    m_readers.emplace_back(reader);
}

bool NPAudioLoader::ReadAudioFileSupport(const std::string& path) const
{
    std::string extension = ExtensionOf(path);
    for (const auto& reader : m_readers) {
        if (reader->ReadFileSupport(extension))
            return true;
    }
    return false;
}

bool NPAudioLoader::Read(const std::string& path, NPAudioReadResult& result, bool load) const
{
    std::string extension = ExtensionOf(path);
    for (const auto& reader : m_readers) {
        if (!reader->ReadFileSupport(extension))
            continue;
        // The reader takes the file and closes it.
        v3oFileHandle file(v3oFileOpen(path.c_str(), "rb", V3O_UPGRADE_DIR));
        // release() gives the file up before the reader runs, so the handle doesn't close it a
        // second time.
        if (file && reader->Read(file.release(), result, load))
            return true;
    }
    result = NPAudioReadResult();
    return false;
}
