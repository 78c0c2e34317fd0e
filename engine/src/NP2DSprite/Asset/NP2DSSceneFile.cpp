/*
 * Stores a scene as an ordered list of layers, in XML or in a binary stream. This code handles
 * each layer's header (name, type and four cell values), because the layer's constructor needs
 * most of it, and then hands the same element or stream to the layer for its position and
 * children. Loading appends to m_layers, so file order becomes list order and saving repeats it.
 */
#include "NP2DSSceneFile.h"

#include <tinyxml.h>

#include "NP2DSSceneLayer.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSSceneFile, NP2DSAssetFile)

NP2DSSceneFile::NP2DSSceneFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path) {}

// Defined here because the header only forward-declares NP2DSSceneLayer, and destroying the owned
// layers needs the complete type.
NP2DSSceneFile::~NP2DSSceneFile() = default;

bool NP2DSSceneFile::LoadXml(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    TiXmlElement* list = document.FirstChildElement("SceneLayerList");
    // A document without the list element still loads successfully and adds no layers.
    if (list == nullptr)
        return true;
    // Every child element is taken as a layer, whatever its tag name.
    for (TiXmlElement* item = list->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
        std::string name;
        uint8_t type = 0;
        uint16_t cell[4] = {0, 0, 0, 0};
        NPXmlHelper::ImportAttri(item, "Name", name);
        NPXmlHelper::ImportAttri(item, "Type", type);
        NPXmlHelper::ImportAttri(item, "CellR", cell[0]);
        NPXmlHelper::ImportAttri(item, "CellC", cell[1]);
        NPXmlHelper::ImportAttri(item, "CellW", cell[2]);
        NPXmlHelper::ImportAttri(item, "CellH", cell[3]);
        // The vector owns the layer; the returned pointer is borrowed to finish filling it in.
        NP2DSSceneLayer* layer =
            m_layers.push_back(NPMakeOwned<NP2DSSceneLayer>(type, cell[0], cell[1], cell[2], cell[3], this));
        layer->SetName(name);
        layer->LoadXml(item);
    }
    return true;
}

bool NP2DSSceneFile::SaveXml(const std::string& path)
{
    TiXmlDocument document;
    StartDocument(document);
    auto* list = new TiXmlElement("SceneLayerList");
    // TinyXML's document takes ownership of the linked element, so it is not deleted here.
    document.LinkEndChild(list);
    for (NP2DSSceneLayer* layer : m_layers) {
        TiXmlElement* item = NPXmlHelper::ExportValue(list, "SceneLayer");
        NPXmlHelper::ExportAttri(item, "Name", layer->GetName());
        NPXmlHelper::ExportAttri(item, "Type", layer->Type);
        NPXmlHelper::ExportAttri(item, "CellR", layer->CellR);
        NPXmlHelper::ExportAttri(item, "CellC", layer->CellC);
        NPXmlHelper::ExportAttri(item, "CellW", layer->CellW);
        NPXmlHelper::ExportAttri(item, "CellH", layer->CellH);
        layer->SaveXml(item);
    }
    return SaveDocument(document, path);
}

bool NP2DSSceneFile::LoadBin(const std::string& path)
{
    NPFile file;
    uint32_t count = 0;
    if (!OpenRead(file, path) || !NPBinHelper::ImportValue(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint8_t type = 0;
        uint16_t cell[4] = {0, 0, 0, 0};
        // The fields are read in the order SaveBin writes them, and the first failed read ends the
        // load. Layers added before that stay in m_layers.
        if (!NPBinHelper::ImportValue(file, name) || !NPBinHelper::ImportValue(file, type) ||
            !NPBinHelper::ImportValue(file, cell[0]) || !NPBinHelper::ImportValue(file, cell[1]) ||
            !NPBinHelper::ImportValue(file, cell[2]) || !NPBinHelper::ImportValue(file, cell[3]))
            return false;
        NP2DSSceneLayer* layer =
            m_layers.push_back(NPMakeOwned<NP2DSSceneLayer>(type, cell[0], cell[1], cell[2], cell[3], this));
        layer->SetName(name);
        // The layer must consume exactly what its SaveBin wrote, since the next layer's name
        // follows directly in the stream.
        if (!layer->LoadBin(file))
            return false;
    }
    return true;
}

bool NP2DSSceneFile::SaveBin(const std::string& path)
{
    return SaveStream(path, [this](NPStream& stream) {
        // The count comes first because LoadBin uses it to know how many layers to read.
        NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_layers.size()));
        for (NP2DSSceneLayer* layer : m_layers) {
            NPBinHelper::ExportValue(stream, layer->GetName());
            NPBinHelper::ExportValue(stream, layer->Type);
            NPBinHelper::ExportValue(stream, layer->CellR);
            NPBinHelper::ExportValue(stream, layer->CellC);
            NPBinHelper::ExportValue(stream, layer->CellW);
            NPBinHelper::ExportValue(stream, layer->CellH);
            layer->SaveBin(stream);
        }
    });
}
