/*
 * Checks how the octree gathers nodes for a frustum and how a node draws one indexed subset. The
 * gathering tests build small trees by hand, collect against a box-shaped volume and compare both
 * the list and the test state left on the nodes. The drawing tests bind one vertex buffer and
 * clear the target first, then let the node set the indices and draw, and judge the result by the
 * return value and the pixels read back.
 */
#include "render/COctree.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../platform/D3D8Fixture.h"
#include "core/CFrustum.h"

namespace {

// The box 0..10 on every axis as a six-plane volume.
CFrustum unitBox() {
  CFrustum box;
  // Each plane is a normal and an offset, and a point is inside where the sum is not negative. For
  // x = 12 the second plane gives -12 + 10 = -2, so the point is outside.
  const Vec4 planes[6] = {{1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, 0}, {0, -1, 0, 10}, {0, 0, 1, 0}, {0, 0, -1, 10}};
  for (int i = 0; i < 6; ++i) box.SetPlane(i, planes[i]);
  return box;
}

// A node counts as a leaf by having subsets, so one blank subset is enough for the gathering
// tests.
std::unique_ptr<OctreeNode> Node(Vec3 lo, Vec3 hi, bool leaf) {
  auto node = std::make_unique<OctreeNode>();
  node->boundsMin = lo;
  node->boundsMax = hi;
  if (leaf) node->subsets.push_back({});
  return node;
}

TEST(Octree, CollectsLeavesByFrustum) {
  COctree tree;
  tree.SetRoot(Node({-100, -100, -100}, {100, 100, 100}, false));
  OctreeNode* root = tree.GetRoot();
  // Wholly inside: its leaf is not tested, so even a leaf box far outside is collected.
  root->children[0] = Node({1, 1, 1}, {9, 9, 9}, false);
  root->children[0]->children[3] = Node({50, 50, 50}, {60, 60, 60}, true);
  // Outside: nothing below it.
  root->children[2] = Node({20, 20, 20}, {30, 30, 30}, false);
  // This box lies inside the volume, so it would show up in the list if the walk went below its
  // parent.
  root->children[2]->children[0] = Node({2, 2, 2}, {3, 3, 3}, true);
  // Crossing with subsets and a child: collected itself, the child ignored.
  root->children[5] = Node({5, 5, 5}, {15, 15, 15}, true);
  root->children[5]->children[1] = Node({6, 6, 6}, {7, 7, 7}, true);

  // An entry already in the list shows that collecting appends and does not clear.
  OctreeNode sentinel;
  COctree::NodeList list = {&sentinel};
  tree.CollectInFrustum(list, unitBox());
  EXPECT_EQ(list, (COctree::NodeList{&sentinel, root->children[0]->children[3].get(), root->children[5].get()}));
  EXPECT_EQ(root->testState, OctreeNode::kTested);
  EXPECT_EQ(root->children[0]->testState, OctreeNode::kWhollyInside);
  // The state is handed down from the parent, although this leaf's own box lies outside the
  // volume.
  EXPECT_EQ(root->children[0]->children[3]->testState, OctreeNode::kWhollyInside);
  EXPECT_EQ(root->children[5]->testState, OctreeNode::kTested);
}

TEST(Octree, RootOutsideLeavesTheListAlone) {
  COctree tree;
  tree.SetRoot(Node({-30, -30, -30}, {-20, -20, -20}, true));
  COctree::NodeList list;
  tree.CollectInFrustum(list, unitBox());
  EXPECT_TRUE(list.empty());
  // A tree without a root must be accepted and add nothing.
  COctree empty;
  empty.CollectInFrustum(list, unitBox());
  EXPECT_TRUE(list.empty());
}

// An index buffer the device does not know: setting it fails.
class ForeignIndexBuffer : public IDirect3DIndexBuffer8 {
 public:
  // The counts are constant because the object lives on the test's stack and must not delete
  // itself.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  void PreLoad() override {}
  HRESULT Lock(UINT, UINT, BYTE**, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT Unlock() override { return D3DERR_INVALIDCALL; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

class SubsetDrawTest : public D3D8Fixture {
 protected:
  // Vertices 0-3 cover the left half of the screen in red, 4-7 all of it in green.
  void SetUp() override {
    D3D8Fixture::SetUp();
    const float w = float(kSize), h = float(kSize);
    const ScreenVertex vertices[8] = {
        {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {w / 2, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
        {w / 2, h, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, h, 0.5f, 1, 0xFFFF0000, 0, 0},
        {0, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {w, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
        {w, h, 0.5f, 1, 0xFF00FF00, 0, 0}, {0, h, 0.5f, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    // Two unused indices, then the quad.
    const uint16_t indices[8] = {9, 9, 0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->SetVertexShader(kScreenFvf);
    device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    // The device holds references to bound buffers, so they are unbound before the test releases
    // its own, and the device goes last.
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    ib->Release();
    vb->Release();
    D3D8Fixture::TearDown();
  }

  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
};

TEST_F(SubsetDrawTest, BaseVerticesOfNodeAndSubsetAdd) {
  OctreeNode node;
  // The node's 1 and the subset's 3 make 4, so indices 0 to 3 pick the green vertices 4 to 7. With
  // neither base the red quad would be drawn.
  node.baseVertex = 1;
  IndexSubset subset{ib, 3, 0, 3, 2, 2};
  EXPECT_EQ(node.DrawIndexedSubset(device, subset), 2);
  EXPECT_TRUE(ColourNear(Pixel(2, 8), 0xFF00FF00, 0));
  EXPECT_TRUE(ColourNear(Pixel(13, 8), 0xFF00FF00, 0));
}

TEST_F(SubsetDrawTest, FailingIndexSettingDrawsNothing) {
  ForeignIndexBuffer foreign;
  OctreeNode node;
  IndexSubset subset{&foreign, 0, 0, 3, 2, 2};
  // A failure returns -1, unlike the 0 of a subset with nothing to draw, and the clear colour
  // stays on the target.
  EXPECT_EQ(node.DrawIndexedSubset(device, subset), -1);
  EXPECT_TRUE(ColourNear(Pixel(2, 8), 0xFF000000, 0));
}

TEST_F(SubsetDrawTest, ASubsetWhoseHighestIndexIsBelowItsLowestDrawsNothing) {
  OctreeNode node;
  node.baseVertex = 1;
  // Buffer and bases match the subset that draws green, so only the reversed index range, 3 to 0,
  // stops this one.
  IndexSubset subset{ib, 3, 3, 0, 2, 2};
  EXPECT_EQ(node.DrawIndexedSubset(device, subset), 0);
  EXPECT_TRUE(ColourNear(Pixel(2, 8), 0xFF000000, 0));
}

}  // namespace
