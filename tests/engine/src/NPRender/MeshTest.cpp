/*
 * Tests the scene and mesh layer from the bottom up: vertex layouts, buffers and their references,
 * the node tree, the camera, and finally a mesh drawn into an off-screen target. The early tests
 * check computed values such as offsets, regions, matrices and search order. The last one joins
 * the parts, feeding buffers by semantic to a shader program and reading pixels back, so it needs
 * a GL context and the renderer started first. Nodes and buffers made with new are released
 * through NPObjectRef::DeleteThis, and deleting a node takes its children with it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessGL.h"
#include "NPCamera.h"
#include "NPGL.h"
#include "NPMBuffer.h"
#include "NPMBufferRef.h"
#include "NPMesh.h"
#include "NPNode.h"
#include "NPPropertyZ.h"
#include "NPRender.h"
#include "NPShader.h"
#include "NPShaderProgram.h"

namespace {

NPElementSet SpriteLayout()
{
    // Offsets the source claims are ignored by the copy.
    return NPElementSet(
        {{NPElement::kFloat, 4, 3, 0, 99}, {NPElement::kFloat, 4, 2, 0, 7}, {NPElement::kUnsignedByte, 1, 4, 0, 1}});
}

TEST(ElementSet, CopyRecomputesOffsetsAndStride)
{
    NPElementSet set = SpriteLayout();
    NPElementSet copy(set);
    ASSERT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetElements()[0].offset, 0u);
    // Each offset is the sum of the sizes before it: 3 floats take 12 bytes, 2 more reach 20, and
    // 4 single bytes bring the stride to 24. The claimed 99, 7 and 1 leave no trace.
    EXPECT_EQ(copy.GetElements()[1].offset, 12u);
    EXPECT_EQ(copy.GetElements()[2].offset, 20u);
    EXPECT_EQ(copy.GetStride(), 24u);
    EXPECT_EQ(NPElementSet().GetStride(), 0u);
}

TEST(MBuffer, SizeAndRegion)
{
    NPMBuffer* buffer = new NPMBuffer(SpriteLayout(), 32760, 20, NPMBuffer::kVertex, true);
    // 32760 vertices of 24 bytes. With the last constructor argument true, the buffer starts with
    // one region that covers all of them; with false, as further down, it starts with none.
    EXPECT_EQ(buffer->GetSize(), 786240u);
    ASSERT_EQ(buffer->GetRegions().size(), 1u);
    EXPECT_EQ(buffer->GetRegions()[0].start, 0u);
    EXPECT_EQ(buffer->GetRegions()[0].count, 32760u);
    // Deleting the GL buffer also drops the data block, and creating it again allocates a new one.
    // The upload below therefore needs CreateGLBuffer first.
    buffer->DeleteGLBuffer();
    EXPECT_EQ(buffer->GetData(), nullptr);
    buffer->CreateGLBuffer();
    EXPECT_NE(buffer->GetData(), nullptr);
    // An upload that would run past the block is cut at its end.
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The block ends at 786240, so only 4 of the 8 bytes fit. The last byte of the block then
    // holds the fourth source byte, 4.
    buffer->Upload(786236, 8, bytes);
    EXPECT_EQ(buffer->GetData()[786239], 4);
    NPObjectRef::DeleteThis(buffer);

    NPMBuffer* plain = new NPMBuffer(SpriteLayout(), 4, 20, NPMBuffer::kIndex, false);
    EXPECT_TRUE(plain->GetRegions().empty());
    NPObjectRef::DeleteThis(plain);
}

TEST(MBufferRef, SemanticsFollowTheBufferAndSubmeshesKeepIndices)
{
    NPMBuffer* three = new NPMBuffer(SpriteLayout(), 4, 20, NPMBuffer::kVertex, true);
    NPMBuffer* one = new NPMBuffer(NPElementSet({{NPElement::kFloat, 4, 3, 0, 0}}), 4, 20, NPMBuffer::kVertex, true);
    NPMBufferRef ref;
    ref.SetMBuffer(one);
    ref.SetSemantic(0, "POSITION", 0);
    // The semantic list is resized to the element count of the new buffer, here from 1 to 3.
    // Entries already named survive and the new ones start without a name.
    ref.SetMBuffer(three);
    ASSERT_EQ(ref.GetSemantics().size(), 3u);
    EXPECT_EQ(ref.GetSemantics()[0].name, "POSITION"); // kept
    EXPECT_EQ(ref.GetSemantics()[2].name, "");
    ref.SetSemantic(1, "TEXCOORD", 1);
    // The stored number comes from name and index together and is not the index itself: TEXCOORD
    // with index 1 gives 5.
    EXPECT_EQ(ref.GetSemantics()[1].number, 5u);
    ref.SetMBuffer(nullptr);
    EXPECT_TRUE(ref.GetSemantics().empty());

    ref.SetSubmeshCount(1);
    ref.SetRegionIndex(0, 4);
    // Growing the count keeps the region index already set and starts the new submeshes at region
    // 0.
    ref.SetSubmeshCount(3);
    EXPECT_EQ(ref.GetRegionIndex(0), 4u);
    EXPECT_EQ(ref.GetRegionIndex(1), 0u);
    EXPECT_EQ(ref.GetRegionIndex(2), 0u);
    ref.SetSubmeshCount(0);
    EXPECT_EQ(ref.GetSubmeshCount(), 0u);
    NPObjectRef::DeleteThis(three);
    NPObjectRef::DeleteThis(one);
}

// A node that counts its updates.
class CountingNode : public NPNode
{
public:
    explicit CountingNode(const char* name) { SetName(name); }
    // The base call does the transform work and goes on to the children; without it the update
    // would stop at this node.
    void Update(float dt) override
    {
        ++updates;
        NPNode::Update(dt);
    }
    int updates = 0;
};

TEST(Node, DisabledSubtreeIsNotUpdated)
{
    auto* root = new CountingNode("root");
    auto* a = new CountingNode("a");
    auto* b = new CountingNode("b");
    auto* underA = new CountingNode("underA");
    auto* underB = new CountingNode("underB");
    root->AddChild(a);
    root->AddChild(b);
    a->AddChild(underA);
    b->AddChild(underB);
    b->SetEnabled(false);
    a->GetLocalTransform().translation = NPVector3(5, 0, 0);
    // The translation is written straight into a field, which cannot mark the transform as
    // changed, so the flag has to be set by hand for Update to rebuild the matrix.
    a->GetLocalTransform().dirty = true;
    underA->GetLocalTransform().translation = NPVector3(0, 7, 0);
    underA->GetLocalTransform().dirty = true;
    underB->GetLocalTransform().translation = NPVector3(1, 1, 1);
    underB->GetLocalTransform().dirty = true;
    root->Update(0.0f);
    EXPECT_EQ(underA->updates, 1);
    EXPECT_EQ(underB->updates, 0);
    // The sum of (5, 0, 0) and (0, 7, 0) comes out right in a single pass only if a's world
    // transform is ready before underA uses it.
    EXPECT_EQ(underA->GetWorldTranslation(), NPVector3(5, 7, 0)); // parent first
    // The change under the disabled node has not been applied, so its world position is still the
    // origin.
    EXPECT_EQ(underB->GetWorldTranslation(), NPVector3(0, 0, 0));
    NPObjectRef::DeleteThis(root); // deletes the whole tree
}

TEST(Node, WorldTransformComposesParentBaseAndLocal)
{
    auto* parent = new NPNode();
    auto* child = new NPNode();
    parent->AddChild(child);
    parent->GetLocalTransform().scale = NPVector3(2, 2, 2);
    parent->GetLocalTransform().dirty = true;
    child->GetBaseTransform().translation = NPVector3(10, 0, 0);
    child->GetBaseTransform().dirty = true;
    child->GetLocalTransform().scale = NPVector3(1, 3, 1);
    child->GetLocalTransform().rotation.FmAxisAngle(0, 0, 1, 3.14159265f / 2);
    child->GetLocalTransform().dirty = true;
    parent->Update(0.0f);
    // The parent's scale of 2 acts on the child's base translation of 10, giving 20. Scales
    // multiply by axis, 2 * (1, 3, 1), and a quarter turn about z has the quaternion z part sin 45
    // degrees, about 0.7071.
    EXPECT_EQ(child->GetWorldTranslation(), NPVector3(20, 0, 0));
    EXPECT_EQ(child->GetWorldScale(), NPVector3(2, 6, 2));
    EXPECT_NEAR(child->GetWorldRotation().z, 0.70710677f, 1e-6f);
    NPObjectRef::DeleteThis(parent);
}

TEST(Node, SearchesByNameDepthFirstThenSelf)
{
    auto* root = new NPNode();
    root->SetName("x");
    auto* first = new NPNode();
    first->SetName("first");
    auto* grand = new NPNode();
    grand->SetName("x");
    auto* second = new NPNode();
    second->SetName("x");
    root->AddChild(first);
    first->AddChild(grand);
    root->AddChild(second);
    // Three nodes are called x. The one below the first child wins over the second child, and the
    // root, though it matches too, is tried last.
    EXPECT_EQ(root->GetObjectByName("x"), grand);
    EXPECT_EQ(root->GetObjectByName("missing"), nullptr);
    second->SetName("y");
    grand->SetName("y");
    EXPECT_EQ(root->GetObjectByName("x"), root);
    NPObjectRef::DeleteThis(root);
}

TEST(Node, SearchesByExactTypeDescendantsFirst)
{
    auto* root = new NPNode();
    auto* mesh = new NPMesh();
    auto* inner = new NPNode();
    root->AddChild(mesh);
    mesh->AddChild(inner);
    std::vector<NPRenderObject*> found;
    root->GetObjectByType(&NPNode::sRTTI, found);
    // The mesh is left out because its type is not exactly NPNode, but the search still passes
    // through it and finds the node below.
    EXPECT_EQ(found, (std::vector<NPRenderObject*>{inner, root}));
    // A mesh's record names NPRenderObject as parent, not NPNode.
    EXPECT_FALSE(NPObjectRef::IsSubKindOf(&NPNode::sRTTI, mesh));
    EXPECT_TRUE(NPObjectRef::IsSubKindOf(&NPRenderObject::sRTTI, mesh));
    NPObjectRef::DeleteThis(root);
}

TEST(Node, SetParentUnlinksFromTheOldParent)
{
    auto* a = new NPNode();
    auto* b = new NPNode();
    auto* child = new NPNode();
    a->AddChild(child);
    // Adding to a new parent must take the child out of the old list. Both parents are deleted
    // below with their children, so a child left in two lists would be deleted twice.
    b->AddChild(child);
    EXPECT_TRUE(a->GetChildren().empty());
    ASSERT_EQ(b->GetChildren().size(), 1u);
    EXPECT_EQ(child->GetParent(), b);
    NPObjectRef::DeleteThis(a);
    NPObjectRef::DeleteThis(b);
}

TEST(Node, CloneCopiesEnabledAndTransformsOnly)
{
    NPNode source;
    source.SetName("src");
    source.SetEnabled(false);
    source.GetLocalTransform().translation = NPVector3(1, 2, 3);
    source.GetLocalTransform().dirty = true;
    NPNode copy;
    copy.Clone(&source);
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetName(), "");
    // Clone leaves the copy with its matrix already rebuilt, so no Update is needed: element 13 is
    // the y translation, 2.
    EXPECT_FALSE(copy.GetLocalTransform().dirty);
    EXPECT_EQ(copy.GetLocalTransform().matrix.m[13], 2.0f);
    NPShader notARenderObject;
    // A shader is not a render object, so the call must leave the copy as it was, still disabled.
    copy.Clone(&notARenderObject); // ignored
    EXPECT_FALSE(copy.IsEnabled());
}

TEST(Camera, ViewLooksFromTheWorldTranslation)
{
    NPCamera camera;
    // Until the first Update the view is the identity; moving the camera alone does not change it.
    EXPECT_EQ(camera.GetViewMatrix(), NPMatrix4x4::Identity);
    camera.GetLocalTransform().translation = NPVector3(3, 4, 10);
    camera.GetLocalTransform().dirty = true;
    camera.GetLookPoint() = NPVector3(3, 4, 0);
    camera.Update(0.0f);
    const NPMatrix4x4& view = camera.GetViewMatrix();
    // The eye maps to the origin; the look point lies straight ahead (-z).
    EXPECT_NEAR(view.m[12], -3.0f, 1e-5f);
    EXPECT_NEAR(view.m[13], -4.0f, 1e-5f);
    EXPECT_NEAR(view.m[14], -10.0f, 1e-5f);
    // Eye and look point differ only in z, so the view has no rotation and its translation is the
    // negated eye position.
    EXPECT_NEAR(view.m[10], 1.0f, 1e-6f);
}

TEST(Mesh, PrimitiveCodes)
{
    EXPECT_EQ(NPMesh::GLPrimitive(0), static_cast<unsigned>(GL_TRIANGLES));
    EXPECT_EQ(NPMesh::GLPrimitive(1), static_cast<unsigned>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(NPMesh::GLPrimitive(2), static_cast<unsigned>(GL_LINES));
    EXPECT_EQ(NPMesh::GLPrimitive(3), static_cast<unsigned>(GL_LINE_STRIP));
    EXPECT_EQ(NPMesh::GLPrimitive(4), static_cast<unsigned>(GL_POINTS));
    // Codes beyond the known ones fall back to points.
    EXPECT_EQ(NPMesh::GLPrimitive(7), static_cast<unsigned>(GL_POINTS));
}

// Draws a coloured triangle through the whole path: properties, lazy link,
// matrixMVP from the 2D camera, buffers fed by semantic, indexed and not.
TEST(Mesh, DrawsThroughTheCameraProjection)
{
    // The context comes first, because compiling shaders and drawing need a current one. It is a
    // local object, so it outlives the deletions and ShutDown at the end.
    HeadlessGL gl(32, 32);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    NPRender::Init();
    // The resolution equals the size of the target, so one unit of the 2D projection is one pixel.
    NPRender::SetResolutionW(32);
    NPRender::SetResolutionH(32);

    auto* program = new NPShaderProgram();
    auto* vs = new NPVShader();
    // The colour arrives as raw bytes from 0 to 255, hence the division in the shader.
    vs->CompilerFromText("attribute vec4 POSITION; attribute vec4 COLOR; uniform mat4 matrixMVP;\n"
                         "varying vec4 c; void main() { gl_Position = matrixMVP * POSITION;\n"
                         "c = COLOR / 255.0; }");
    auto* ps = new NPPShader();
    ps->CompilerFromText("precision mediump float; varying vec4 c; void main() { gl_FragColor = c; }");
    program->SetVShader(vs);
    program->SetPShader(ps);

    struct V
    {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    // A screen-covering pair of triangles in pixels (y down), red; the
    // region starts at vertex 2, so vertices 0 and 1 are never drawn.
    const V vertices[] = {{-99, -99, 0, 0, 0, 255, 255}, {-99, -99, 0, 0, 0, 255, 255}, {0, 0, 0, 255, 0, 0, 255},
                          {32, 0, 0, 255, 0, 0, 255},    {0, 32, 0, 255, 0, 0, 255},    {32, 32, 0, 255, 0, 0, 255}};
    // Three floats and four bytes give a stride of 16, the size of V. The two must stay in step,
    // since the array is uploaded as one block.
    NPElementSet layout({{NPElement::kFloat, 4, 3, 0, 0}, {NPElement::kUnsignedByte, 1, 4, 0, 0}});
    auto* vb = new NPMBuffer(layout, 6, 20, NPMBuffer::kVertex, false);
    vb->Upload(0, sizeof vertices, vertices);
    // The buffer was created without a default region, so the range to draw is added here: start
    // 2, count 4.
    vb->GetRegions().push_back(NPMBuffer::Region{2, 4});

    auto* mesh = new NPMesh();
    mesh->SetProgram(program);
    mesh->SetSubmeshCount(1);
    mesh->SetPrimitive(NPMesh::kTriangleStrip);
    NPMBufferRef* ref = mesh->AddBufferRef();
    ref->SetMBuffer(vb);
    ref->SetSemantic(0, "POSITION", 0);
    ref->SetSemantic(1, "COLOR", 0);
    ref->SetSubmeshCount(1);
    auto* z = new NPPropertyZ(); // disabled depth test
    mesh->SetProperty(NPProperty::kZ, z);

    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    mesh->Render();
    // One pixel near each of two opposite corners shows that both triangles of the strip were
    // drawn.
    EXPECT_EQ(gl.PixelFromTop(1, 1), RGBA(255, 0, 0, 255));
    EXPECT_EQ(gl.PixelFromTop(30, 30), RGBA(255, 0, 0, 255));

    // Indexed: one triangle of the top-left half, in pixels.
    auto* ib = new NPMBuffer(NPElementSet({{NPElement::kUnsignedShort, 2, 1, 0, 0}}), 3, 20, NPMBuffer::kIndex, true);
    // Indices count from the start of the vertex region, so 0, 1, 2 mean vertices 2, 3, 4. Taken
    // as absolute numbers, 0 and 1 would be the same off-screen point and nothing would be drawn.
    const uint16_t indices[] = {0, 1, 2};
    ib->Upload(0, sizeof indices, indices);
    NPMBufferRef* iref = mesh->AddBufferRef();
    iref->SetMBuffer(ib);
    iref->SetSubmeshCount(1);
    mesh->SetPrimitive(NPMesh::kTriangles);
    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    mesh->Render();
    EXPECT_EQ(gl.PixelFromTop(2, 2), RGBA(255, 0, 0, 255));
    // The triangle covers the points where x + y is below 32. Pixel (2, 2) is inside, while (30,
    // 30) keeps the clear colour.
    EXPECT_EQ(gl.PixelFromTop(30, 30), RGBA(0, 0, 0, 255));

    mesh->SetEnabled(false);
    NPRender::Clear(1, NPColor::Black, 1.0f, 0);
    mesh->Render();
    EXPECT_EQ(gl.PixelFromTop(2, 2), RGBA(0, 0, 0, 255));

    // The mesh goes first, as its references point to the buffers and it uses the program; those
    // are deleted separately afterwards.
    NPObjectRef::DeleteThis(mesh);
    NPObjectRef::DeleteThis(vb);
    NPObjectRef::DeleteThis(ib);
    NPObjectRef::DeleteThis(program);
    NPRender::ShutDown();
}

} // namespace
