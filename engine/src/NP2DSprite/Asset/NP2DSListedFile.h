#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSAssetFile.h"

class NP2DSAssetFileMgr;
class NPStream;

// A file whose assets cite files of another kind and that keeps the list of
// the cited files (frame files list image files, actor files frame files).
// Its stored form is that list, then the assets:
//
//   XML     <section><File Resfile="guid"/>...</section>
//           <list><item .../>...</list>
//   binary  tagged count, one tagged GUID per cited file; tagged count, the
//           assets
//
// A subclass names its form and its asset kind and says which files its
// assets cite; loading, saving, restoring and cloning are the same for all.
class NP2DSListedFile : public NP2DSAssetFile
{
    NP_DECLARE_RTTI

public:
    struct ListedForm
    {
        const char* section; // XML element of the cited files
        const char* list;    // XML element of the assets
        const char* item;    // element name the writer gives an asset
        int kind;            // NPAssetFileTable kind of the cited files
    };

    bool LoadXml(const std::string& path) override;
    bool SaveXml(const std::string& path) override;
    bool LoadBin(const std::string& path) override;
    bool SaveBin(const std::string& path) override;
    // Fills an empty list of cited files from the assets, then makes every
    // listed file but kNone present.
    void Restore() override;
    // A copy of every asset under its id; the list of cited files stays
    // empty for the next Restore to collect.
    void Clone(NP2DSAssetFile* source) override;

    // Every distinct file id the assets cite, in first-seen order.
    virtual std::vector<uint32_t> CollectSubfile() const = 0;

protected:
    NP2DSListedFile(uint32_t id, const std::string& path, const ListedForm& form);

    // An empty asset for a load, or (with an id) for a copy.
    virtual NPOwned<NP2DSAsset> NewAsset() = 0;
    virtual NPOwned<NP2DSAsset> NewAsset(uint32_t id) = 0;
    // The manager of the cited files, or null when it is not running.
    virtual NP2DSAssetFileMgr* SubfileManager() const = 0;

    // Appends the value unless the list holds it.
    static void AppendOnce(std::vector<uint32_t>& list, uint32_t value);

    std::vector<uint32_t> m_subfiles;

private:
    void LoadSubfilesXml(TiXmlElement* section);
    void SaveSubfilesXml(TiXmlDocument& document) const;
    bool LoadSubfilesBin(NPStream& stream);
    void SaveSubfilesBin(NPStream& stream) const;

    const ListedForm& m_form;
};
