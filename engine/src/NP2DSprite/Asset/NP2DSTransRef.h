#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPColor.h"
#include "NPMatrix4x4.h"
#include "NPNode.h"
#include "NPRect.h"
#include "NPValueForms.h"
#include "NPVector3.h"

class NP2DSAssetFile;
class NPAssetFileTable;
class NPStream;
class TiXmlElement;

// A sprite's outline: eight copies of its picture, OutlineWidth pixels
// around it, in the outline colour.
struct NP2DSOLInfo : public NP2DSOLInfoForm
{
    NP2DSOLInfo()
    {
        outline = false;
        outlineWidth = 1;
        outlineColor = NPColor::Black;
    }
    bool operator!=(const NP2DSOLInfo& o) const
    {
        return outline != o.outline || outlineWidth != o.outlineWidth || outlineColor != o.outlineColor;
    }
    bool operator==(const NP2DSOLInfo& o) const { return !(*this != o); }
};

// The placed, drawable node of the sprite system, base of image, frame,
// actor and logic references and scene layers. "Local" values (with a
// pivot) build the local transform, "World" values the base transform; the
// world matrix is parent x caller's matrix x base x local. Whoever changes
// a Local or World value sets the matching changed flag, or the transform
// keeps its old matrix.
class NP2DSTransRef : public NPNode
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNoCell = 0xFFFF;

    // Render settings handed from parent to child while drawing. 0 in
    // Filter, TexEnv, SrcABM or DstABM means "not set at this level".
    struct RParam
    {
        uint32_t Filter = 0;
        uint32_t TexEnv = 0;
        uint32_t SrcABM = 0;
        uint32_t DstABM = 0;
        NPColor colour = NPColor(1.0f, 1.0f, 1.0f, 1.0f);
        NP2DSOLInfo OLInfo;

        bool operator!=(const RParam& o) const
        {
            return Filter != o.Filter || TexEnv != o.TexEnv || SrcABM != o.SrcABM || DstABM != o.DstABM ||
                   colour != o.colour || OLInfo != o.OLInfo;
        }
        static const RParam Default;
    };

    struct SParam
    {
        std::string Name;
        std::string Text;
    };

    explicit NP2DSTransRef(NP2DSAssetFile* file);
    ~NP2DSTransRef() override;

    // Copies from an NP2DSTransRef: enabled flag and transforms, name, scene
    // cell and parameters, all Local and World values, render settings,
    // BColor and OLInfo; then marks both transforms changed. Not the owning
    // file, the final parameters or the children.
    void Clone(NPObjectRef* source) override;
    // Updates the children; the object itself does nothing.
    void Update(float seconds) override;
    // Nothing when disabled; else SubRender(identity, defaults), then the
    // children in order.
    void Render() override;

    // The placement part of every reference's stored form; missing XML
    // elements keep their values. LoadBin is false on a short stream.
    virtual void LoadXml(TiXmlElement* node);
    virtual void SaveXml(TiXmlElement* node);
    virtual void SaveBin(NPStream& stream);
    virtual bool LoadBin(NPStream& stream);

    // The object's own rectangle in its own coordinates.
    virtual NPRect GetOrignBounding();
    virtual bool WasPointInside(int32_t x, int32_t y);
    // Re-reads what the object depends on; the base passes it to children.
    virtual void Synch();
    virtual void SubRender(const NPMatrix4x4& matrix, const RParam& parent);
    virtual void CalFinalM(const NPMatrix4x4& matrix);
    virtual void CalRParam(const RParam& parent);

    void CalLocalM();
    void CalWorldM();
    NPRect GetLocalBounding();
    NPRect GetWorldBounding();

    void AddSceneParam(const SParam& param) { m_sceneParams.push_back(param); }
    const std::vector<SParam>& GetSceneParams() const { return m_sceneParams; }

    void SetLocalChanged() { m_bLocalChanged = true; }
    void SetWorldChanged() { m_bWorldChanged = true; }
    bool WasLocalChanged() const { return m_bLocalChanged; }
    bool WasWorldChanged() const { return m_bWorldChanged; }

    const RParam& GetFinalParam() const { return m_final; }
    NP2DSAssetFile* GetAssetFile() const { return m_pFile; }

    uint32_t m_uSceneRow = kNoCell;
    uint32_t m_uSceneCol = kNoCell;

    float LocalAngle = 0.0f; // degrees about z
    float WorldAngle = 0.0f;
    NPVector3 LocalAnglePivot;
    NPVector3 WorldAnglePivot; // stored only
    uint8_t LocalFlips = 0;    // bit 0 mirrors x, bit 1 mirrors y
    uint8_t WorldFlips = 0;
    NPVector3 LocalScale = NPVector3(1.0f, 1.0f, 1.0f);
    NPVector3 WorldScale = NPVector3(1.0f, 1.0f, 1.0f);
    NPVector3 LocalTrans;
    NPVector3 WorldTrans;
    uint32_t Filter = 0;
    uint32_t TexEnv = 0;
    uint32_t SrcABM = 0;
    uint32_t DstABM = 0;
    NPColor BColor = NPColor::White;
    NP2DSOLInfo OLInfo;

    // The running union of boundings: b merged into `running` when that is
    // non-empty, else b.
    static NPRect Merge(const NPRect& running, const NPRect& b);

    // The eight outline offsets in drawing order, in units of the width.
    static const int kOutlineOffsets[8][2];

protected:
    // Scale with flips, rotation about z and translation, each written only
    // when it differs so an unchanged transform keeps its cached matrix.
    static void WriteTransform(NPTransform& transform, const NPVector3& scale, uint8_t flips, float angle,
                               const NPVector3& translation);
    // The file named by the attributes "Path" and "File" (loading it) when
    // either is set: true and `file` set; false when both are empty.
    static bool ImportPathFile(TiXmlElement* node, NPAssetFileTable* table, uint32_t& file);
    // The point mapped by the inverse of the last world matrix (its 2D
    // part), truncated towards zero.
    void ToLocal(int32_t x, int32_t y, int32_t& lx, int32_t& ly) const;
    // The final parameters this object would compute under `parent`.
    RParam ComputeRParam(const RParam& parent) const;
    // The translation matrix by (dx, dy) times `matrix`.
    static NPMatrix4x4 Offset(float dx, float dy, const NPMatrix4x4& matrix);

    std::vector<SParam> m_sceneParams;
    RParam m_final;
    bool m_bLocalChanged = true;
    bool m_bWorldChanged = true;
    NP2DSAssetFile* m_pFile; // not owned
};
