/*
 * Provides the transform, render settings and storage that the placed references of a scene share.
 * Each reference has a local part, rotated and scaled about a pivot, and a world part placed on
 * top of it; changed flags delay rebuilding either until it is needed. Render calls SubRender on
 * the parent before its children, because CalFinalM combines a node's own matrices with the world
 * matrix its parent has just calculated. Bounding boxes use the reference's own two matrices,
 * without those of its parents, while ToLocal works from the final matrix.
 */
#include "NP2DSTransRef.h"

#include <algorithm>
#include <tinyxml.h>

#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPMathWrap.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSTransRef, NPNode)

const NP2DSTransRef::RParam NP2DSTransRef::RParam::Default{};

// The eight neighbours of a point, one step away in each direction; the centre (0,0) is left out.
const int NP2DSTransRef::kOutlineOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

NP2DSTransRef::NP2DSTransRef(NP2DSAssetFile* file) : m_pFile(file) {}

NP2DSTransRef::~NP2DSTransRef()
{
    m_sceneParams.clear();
}

void NP2DSTransRef::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSTransRef>(source);
    if (other == nullptr || other == this)
        return;
    // The base part is copied first, then the fields declared at this level. The asset file
    // pointer is not taken over: the copy keeps the one it was constructed with.
    NPNode::Clone(source);
    SetName(other->GetName());
    m_uSceneRow = other->m_uSceneRow;
    m_uSceneCol = other->m_uSceneCol;
    m_sceneParams = other->m_sceneParams;
    LocalAngle = other->LocalAngle;
    WorldAngle = other->WorldAngle;
    LocalAnglePivot = other->LocalAnglePivot;
    WorldAnglePivot = other->WorldAnglePivot;
    LocalFlips = other->LocalFlips;
    WorldFlips = other->WorldFlips;
    LocalScale = other->LocalScale;
    WorldScale = other->WorldScale;
    LocalTrans = other->LocalTrans;
    WorldTrans = other->WorldTrans;
    Filter = other->Filter;
    TexEnv = other->TexEnv;
    SrcABM = other->SrcABM;
    DstABM = other->DstABM;
    BColor = other->BColor;
    OLInfo = other->OLInfo;
    // The cached matrices are not copied, so both flags are raised to rebuild them from the copied
    // fields at the next use.
    m_bLocalChanged = true;
    m_bWorldChanged = true;
}

void NP2DSTransRef::Update(float seconds)
{
    for (NPRenderObject* child : GetChildren())
        child->Update(seconds);
}

void NP2DSTransRef::Render()
{
    // A disabled node hides its whole subtree, since its children are not visited either. Update
    // makes no such check.
    if (!IsEnabled())
        return;
    // Each node starts from the identity matrix and default parameters. The parent's placement
    // comes in through m_pParent in CalFinalM, so passing it here as well would apply it twice.
    SubRender(NPMatrix4x4::Identity, RParam::Default);
    for (NPRenderObject* child : GetChildren())
        child->Render();
}

void NP2DSTransRef::LoadXml(TiXmlElement* node)
{
    NPXmlHelper::ImportValue(node, "LocalAngle", LocalAngle);
    NPXmlHelper::ImportValue(node, "WorldAngle", WorldAngle);
    NPXmlHelper::ImportValue(node, "LocalAnglePivot", LocalAnglePivot);
    NPXmlHelper::ImportValue(node, "WorldAnglePivot", WorldAnglePivot);
    NPXmlHelper::ImportValue(node, "LocalFlips", LocalFlips);
    NPXmlHelper::ImportValue(node, "WorldFlips", WorldFlips);
    NPXmlHelper::ImportValue(node, "LocalScale", LocalScale);
    NPXmlHelper::ImportValue(node, "WorldScale", WorldScale);
    NPXmlHelper::ImportValue(node, "LocalTrans", LocalTrans);
    NPXmlHelper::ImportValue(node, "WorldTrans", WorldTrans);
    NPXmlHelper::ImportValue(node, "BColor", BColor);
    NPXmlHelper::ImportValue(node, "Filter", Filter);
    NPXmlHelper::ImportValue(node, "TexEnv", TexEnv);
    NPXmlHelper::ImportValue(node, "SrcABM", SrcABM);
    NPXmlHelper::ImportValue(node, "DstABM", DstABM);
    NPXmlHelper::ImportValue(node, "OLInfo", static_cast<NP2DSOLInfoForm&>(OLInfo));
}

void NP2DSTransRef::SaveXml(TiXmlElement* node)
{
    // The scene cell, name and parameters are not part of this form; a scene layer stores them for
    // its children.
    NPXmlHelper::ExportValue(node, "LocalAngle", LocalAngle);
    NPXmlHelper::ExportValue(node, "WorldAngle", WorldAngle);
    NPXmlHelper::ExportValue(node, "LocalAnglePivot", LocalAnglePivot);
    NPXmlHelper::ExportValue(node, "WorldAnglePivot", WorldAnglePivot);
    NPXmlHelper::ExportValue(node, "LocalFlips", LocalFlips);
    NPXmlHelper::ExportValue(node, "WorldFlips", WorldFlips);
    NPXmlHelper::ExportValue(node, "LocalScale", LocalScale);
    NPXmlHelper::ExportValue(node, "WorldScale", WorldScale);
    NPXmlHelper::ExportValue(node, "LocalTrans", LocalTrans);
    NPXmlHelper::ExportValue(node, "WorldTrans", WorldTrans);
    NPXmlHelper::ExportValue(node, "BColor", BColor);
    NPXmlHelper::ExportValue(node, "Filter", Filter);
    NPXmlHelper::ExportValue(node, "TexEnv", TexEnv);
    NPXmlHelper::ExportValue(node, "SrcABM", SrcABM);
    NPXmlHelper::ExportValue(node, "DstABM", DstABM);
    NPXmlHelper::ExportValue(node, "OLInfo", static_cast<const NP2DSOLInfoForm&>(OLInfo));
}

void NP2DSTransRef::SaveBin(NPStream& stream)
{
    // The order of these writes is the binary format and must stay the same as in LoadBin.
    NPBinHelper::ExportValue(stream, LocalAngle);
    NPBinHelper::ExportValue(stream, WorldAngle);
    NPBinHelper::ExportValue(stream, LocalAnglePivot);
    NPBinHelper::ExportValue(stream, WorldAnglePivot);
    NPBinHelper::ExportValue(stream, LocalFlips);
    NPBinHelper::ExportValue(stream, WorldFlips);
    NPBinHelper::ExportValue(stream, LocalScale);
    NPBinHelper::ExportValue(stream, WorldScale);
    NPBinHelper::ExportValue(stream, LocalTrans);
    NPBinHelper::ExportValue(stream, WorldTrans);
    NPBinHelper::ExportValue(stream, BColor);
    NPBinHelper::ExportValue(stream, Filter);
    NPBinHelper::ExportValue(stream, TexEnv);
    NPBinHelper::ExportValue(stream, SrcABM);
    NPBinHelper::ExportValue(stream, DstABM);
    NPBinHelper::ExportValue(stream, static_cast<const NP2DSOLInfoForm&>(OLInfo));
}

bool NP2DSTransRef::LoadBin(NPStream& stream)
{
    // The && chain stops at the first failed read; the fields before it keep their loaded values
    // and the later ones are untouched.
    return NPBinHelper::ImportValue(stream, LocalAngle) && NPBinHelper::ImportValue(stream, WorldAngle) &&
           NPBinHelper::ImportValue(stream, LocalAnglePivot) && NPBinHelper::ImportValue(stream, WorldAnglePivot) &&
           NPBinHelper::ImportValue(stream, LocalFlips) && NPBinHelper::ImportValue(stream, WorldFlips) &&
           NPBinHelper::ImportValue(stream, LocalScale) && NPBinHelper::ImportValue(stream, WorldScale) &&
           NPBinHelper::ImportValue(stream, LocalTrans) && NPBinHelper::ImportValue(stream, WorldTrans) &&
           NPBinHelper::ImportValue(stream, BColor) && NPBinHelper::ImportValue(stream, Filter) &&
           NPBinHelper::ImportValue(stream, TexEnv) && NPBinHelper::ImportValue(stream, SrcABM) &&
           NPBinHelper::ImportValue(stream, DstABM) &&
           NPBinHelper::ImportValue(stream, static_cast<NP2DSOLInfoForm&>(OLInfo));
}

NPRect NP2DSTransRef::GetOrignBounding()
{
    // The base class has no extent of its own. A subclass with a shape overrides this, and
    // GetLocalBounding and GetWorldBounding then transform its result.
    return NPRect::Empty;
}

bool NP2DSTransRef::WasPointInside(int32_t /*x*/, int32_t /*y*/)
{
    return false;
}

void NP2DSTransRef::Synch()
{
    // The base class has nothing to bring up to date itself and just passes the call down to the
    // children of this type.
    for (NPRenderObject* child : GetChildren()) {
        if (auto* ref = NPObjectRef::DynamicCast<NP2DSTransRef>(child))
            ref->Synch();
    }
}

void NP2DSTransRef::SubRender(const NPMatrix4x4& matrix, const RParam& /*parent*/)
{
    CalFinalM(matrix);
}

void NP2DSTransRef::WriteTransform(NPTransform& transform, const NPVector3& scale, uint8_t flips, float angle,
                                   const NPVector3& translation)
{
    // Flips are folded into the sign of the scale: bit 0 mirrors x and bit 1 mirrors y, so scale
    // (2,3) with flips 1 becomes (-2,3). The incoming z scale is ignored and 1 is used.
    NPVector3 s(scale.x, scale.y, 1.0f);
    if (flips & 0x1)
        s.x = -s.x;
    if (flips & 0x2)
        s.y = -s.y;
    NPQuaternion rotation;
    // Angles are held in degrees and turn about the z axis; 90 becomes PI/2.
    rotation.FmAxisAngle(0.0f, 0.0f, 1.0f, NPMathWrap::PI * angle / 180.0f);
    // Each part is compared before it is written, so that setting equal values does not mark the
    // transform dirty and force a new matrix.
    if (transform.scale != s) {
        transform.scale = s;
        transform.dirty = true;
    }
    if (transform.rotation != rotation) {
        transform.rotation = rotation;
        transform.dirty = true;
    }
    if (transform.translation != translation) {
        transform.translation = translation;
        transform.dirty = true;
    }
}

void NP2DSTransRef::CalLocalM()
{
    if (!m_bLocalChanged)
        return;
    // This puts the plain LocalTrans back before the pivot correction below. Without it, a second
    // rebuild would start from the already corrected translation and add the correction again.
    WriteTransform(m_local, LocalScale, LocalFlips, LocalAngle, LocalTrans);
    // Rotate and scale about the pivot: x -> R.S.(x - p) + p + LocalTrans.
    const NPMatrix4x4& m = m_local.GetMatrix();
    const NPVector3& p = LocalAnglePivot;
    // Gives -(R.S.p) + LocalTrans + p, which keeps the pivot in place when LocalTrans is zero.
    // With pivot (10,0), 180 degrees and scale 1, R.S.p is (-10,0), so the translation is (20,0)
    // and the pivot maps to -10 + 20 = 10 again.
    const NPVector3 moved(-(m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z) + m.m[12] + p.x,
                          -(m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z) + m.m[13] + p.y,
                          -(m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z) + m.m[14] + p.z);
    if (m_local.translation != moved) {
        m_local.translation = moved;
        m_local.dirty = true;
    }
    m_bLocalChanged = false;
}

void NP2DSTransRef::CalWorldM()
{
    if (!m_bWorldChanged)
        return;
    WriteTransform(m_base, WorldScale, WorldFlips, WorldAngle, WorldTrans);
    m_bWorldChanged = false;
}

void NP2DSTransRef::CalFinalM(const NPMatrix4x4& matrix)
{
    CalLocalM();
    CalWorldM();
    // Reads from right to left: a point goes through the local part, then the world part, then the
    // caller's matrix. Both parts must have been refreshed just above.
    const NPMatrix4x4 own = matrix * m_base.GetMatrix() * m_local.GetMatrix();
    // Rotation and scale are also tracked apart from the matrix; they take in the two own parts
    // and the parent, but not the caller's matrix.
    const NPQuaternion rotation = Multiply(m_base.rotation, m_local.rotation);
    NPVector3 scale(m_base.scale.x * m_local.scale.x, m_base.scale.y * m_local.scale.y,
                    m_base.scale.z * m_local.scale.z);
    if (m_pParent != nullptr) {
        // Uses the parent's values as they stand, so the parent must have been calculated earlier
        // in the same pass.
        m_worldMatrix = m_pParent->GetWorldMatrix() * own;
        m_worldRotation = Multiply(m_pParent->GetWorldRotation(), rotation);
        const NPVector3& ps = m_pParent->GetWorldScale();
        m_worldScale = NPVector3(ps.x * scale.x, ps.y * scale.y, ps.z * scale.z);
    } else {
        m_worldMatrix = own;
        m_worldRotation = rotation;
        m_worldScale = scale;
    }
}

void NP2DSTransRef::CalRParam(const RParam& parent)
{
    m_final = ComputeRParam(parent);
}

NP2DSTransRef::RParam NP2DSTransRef::ComputeRParam(const RParam& parent) const
{
    RParam result;
    // Colours multiply, so a parent alpha of 0.5 and an own alpha of 0.5 give 0.25.
    result.colour = NPColor(BColor.r * parent.colour.r, BColor.g * parent.colour.g, BColor.b * parent.colour.b,
                            BColor.a * parent.colour.a);
    // For these four settings 0 means "not set" on the parent: a parent value of 2 overrides an
    // own value of 1, and a parent value of 0 lets the 1 through.
    result.Filter = parent.Filter != 0 ? parent.Filter : Filter;
    result.TexEnv = parent.TexEnv != 0 ? parent.TexEnv : TexEnv;
    result.SrcABM = parent.SrcABM != 0 ? parent.SrcABM : SrcABM;
    result.DstABM = parent.DstABM != 0 ? parent.DstABM : DstABM;
    // The outline settings are taken as a whole from one side or the other, never mixed.
    result.OLInfo = parent.OLInfo.outline ? parent.OLInfo : OLInfo;
    return result;
}

NPRect NP2DSTransRef::GetLocalBounding()
{
    // Refreshes the matrix first, so the box is right even if the node has not been rendered since
    // its last change.
    CalLocalM();
    return m_local.GetMatrix() * GetOrignBounding();
}

NPRect NP2DSTransRef::GetWorldBounding()
{
    CalWorldM();
    return m_base.GetMatrix() * GetLocalBounding();
}

NPMatrix4x4 NP2DSTransRef::Offset(float dx, float dy, const NPMatrix4x4& matrix)
{
    NPMatrix4x4 t = NPMatrix4x4::Identity;
    t.m[12] = dx;
    t.m[13] = dy;
    // The shift is multiplied on the left and so applied after the matrix: it moves the result by
    // exactly dx and dy, whatever scale or rotation the matrix holds.
    return t * matrix;
}

bool NP2DSTransRef::ImportPathFile(TiXmlElement* node, NPAssetFileTable* table, uint32_t& file)
{
    std::string path;
    std::string name;
    NPXmlHelper::ImportAttri(node, "Path", path);
    NPXmlHelper::ImportAttri(node, "File", name);
    // With neither attribute given, file keeps the caller's value, and false reports that there
    // was no path.
    if (path.empty() && name.empty())
        return false;
    // Without a table the reference becomes NONE, yet the result is true because the element did
    // name a file.
    file = table != nullptr ? table->GetFileID(path, name, true) : NPAssetFileTable::NONE;
    return true;
}

void NP2DSTransRef::ToLocal(int32_t x, int32_t y, int32_t& lx, int32_t& ly) const
{
    // Relies on the matrix from the last CalFinalM.
    const NPMatrix4x4 inverse = m_worldMatrix.GetInvert();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // The cast drops the fraction towards zero, so 3.7 becomes 3 and -0.5 becomes 0.
    lx = static_cast<int32_t>(inverse.m[0] * fx + inverse.m[4] * fy + inverse.m[12]);
    ly = static_cast<int32_t>(inverse.m[1] * fx + inverse.m[5] * fy + inverse.m[13]);
}

NPRect NP2DSTransRef::Merge(const NPRect& running, const NPRect& b)
{
    // A running box with no area counts as "nothing yet", so a caller can start from an empty box
    // and merge in turn. Otherwise (0,0,10,10) with (5,-5,20,8) gives (0,-5,20,10).
    if (running.left < running.right && running.top < running.bottom)
        return NPRect(std::min(running.left, b.left), std::min(running.top, b.top), std::max(running.right, b.right),
                      std::max(running.bottom, b.bottom));
    return b;
}
