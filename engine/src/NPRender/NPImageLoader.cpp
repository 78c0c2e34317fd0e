/*
 * Keeps the shared list of image readers and routes each path to one of them by its extension.
 * Init must run before the static calls, which otherwise answer false or null. ReadImageFile looks
 * for the reader first, so an extension without one never opens a file; it then passes the open
 * file to the reader and closes it.
 */
#include "NPImageLoader.h"

#include "NPFile.h"
#include "NPFileNameHelper.h"
#include "NPImageReaderBMP.h"
#include "NPImageReaderDDS.h"
#include "NPImageReaderGIF.h"
#include "NPImageReaderJPG.h"
#include "NPImageReaderPNG.h"
#include "NPImageReaderPVR.h"
#include "NPImageReaderPZD.h"
#include "NPImageReaderXZD.h"
#include "v3oFile.h"

NP_IMPLEMENT_RTTI(NPImageLoader, NPObjectRef)

NPImageLoader* NPImageLoader::sInstance = nullptr;

void NPImageLoader::Init()
{
    // A second call returns here, so the readers are not created and added twice.
    if (sInstance)
        return;
    sInstance = new NPImageLoader();
    sInstance->AddReader(new NPImageReaderXZD());
    sInstance->AddReader(new NPImageReaderPZD());
    sInstance->AddReader(new NPImageReaderPNG());
    sInstance->AddReader(new NPImageReaderBMP());
    sInstance->AddReader(new NPImageReaderDDS());
    sInstance->AddReader(new NPImageReaderPVR());
    sInstance->AddReader(new NPImageReaderJPG());
    sInstance->AddReader(new NPImageReaderGIF());
}

void NPImageLoader::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

void NPImageLoader::AddReader(NPImageReader* reader)
{
    if (!reader)
        return;
    // Holding the same pointer in two unique_ptrs would delete the reader twice.
    for (const auto& held : m_readers)
        if (held.get() == reader)
            return;
    m_readers.emplace_back(reader);
}

NPImageReader* NPImageLoader::FindReader(const std::string& extension) const
{
    // The order of adding decides: if two readers accept an extension, the earlier one is used.
    for (const auto& reader : m_readers)
        if (reader->ReadFileSupport(extension))
            return reader.get();
    return nullptr;
}

bool NPImageLoader::ReadImageFileSupport(const std::string& path)
{
    return sInstance && sInstance->FindReader(NPFileNameHelper::SuffName(path)) != nullptr;
}

NPPixelBuffer* NPImageLoader::ReadImageFile(const std::string& path)
{
    if (!sInstance)
        return nullptr;
    NPImageReader* reader = sInstance->FindReader(NPFileNameHelper::SuffName(path));
    if (!reader)
        return nullptr;
    NPFile file;
    if (!file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR))
        return nullptr;
    NPPixelBuffer* pixels = reader->ReadFile(&file);
    // Reached for a refused image too, where pixels is null.
    file.Close();
    return pixels;
}
