/*
 * Carries a Direct3D 8 device whose draw calls turn shadowed state into OpenGL work. A draw reads
 * state_ and the bound textures, streams, indices and targets, and the bits in dirty_ tell
 * PrepareDraw which derived parts to rebuild: the program key and its program, the uniform arrays,
 * the raster, sampler and texture state. PrepareDraw must run first in a draw, because it makes
 * the context current, and BindStreams and the GL draw call follow it. The cached GL facts, such
 * as usedProgram_, enabledAttributes_ and streamsBound_, must match the real GL state, or a needed
 * call is skipped.
 */
#pragma once
// The Direct3D 8 device over OpenGL. The interface methods are spread over a few files, one
// concern each: Device.cpp (creation, lifetime, state shadow), DeviceResources.cpp (resource
// creation and copies), DeviceDraw.cpp (input assembly and draws), LostDevice.cpp
// (cooperative level and Reset), and the helpers they use.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/d3d8/Buffers.h"
#include "platform/d3d8/DefaultPoolLedger.h"
#include "platform/d3d8/DeviceState.h"
#include "platform/d3d8/FlipChain.h"
#include "platform/d3d8/GLContext.h"
#include "platform/d3d8/ProgramCache.h"
#include "platform/d3d8/StateApplier.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/TextureWrap.h"
#include "platform/d3d8/VertexLayout.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class Direct3D8;
class VertexShaderProgram;

// The constructor and destructor are private, so code outside the class and its friend can neither
// put a device on the stack nor delete one.
class Device final : public IDirect3DDevice8 {
 public:
  // Null with *result set when the present parameters or the GL context fail.
  static Device* Create(Direct3D8* d3d, HWND focusWindow, DWORD behaviorFlags,
                        const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                        HRESULT* result);

  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT GetDirect3D(IDirect3D8** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
  HRESULT SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface8* image) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND window,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface8** surface) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                             D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                             IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** surface) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                    IDirect3DSurface8* dest, const POINT* destPoints) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) override;

  HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                               DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                               DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                 UINT primitiveCount, const void* indices,
                                 D3DFORMAT indexFormat, const void* vertices,
                                 UINT stride) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** indices, UINT* baseVertex) override;

  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                             DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;

  // Internal services.
  void MakeCurrent() { gl_->MakeCurrent(); }
  HRESULT QueryDevice(IDirect3DDevice8** device);
  void OnResourceCreated(ResourceCore* resource);
  void OnResourceUnreferenced(ResourceCore* resource);
  void OnResourceDestroyed();
  void MarkLost();
  HRESULT RegisterVertexProgram(const VertexProgram& program, DWORD* handle);
  // Registers a shader that `created` says was read and translated; logs why one was refused.
  HRESULT RegisterVertexShader(const VertexShaderProgram& shader, HRESULT created, DWORD* handle);
  const DefaultPoolLedger& Ledger() const { return ledger_; }

 private:
  // One vertex stream: the bound buffer, and the byte distance between vertices that BindStreams
  // hands to GL. The draws from memory empty stream 0 and set its stride to 0.
  struct Stream {
    Binding<VertexBuffer> buffer;
    UINT stride = 0;
  };
  // The draw calls test only for kOk. In either other state they check their arguments, then
  // return D3D_OK without touching GL.
  enum class Cooperative { kOk, kLost, kNotReset };

  Device(Direct3D8* d3d, std::unique_ptr<GLContext> gl, HWND focusWindow, DWORD behaviorFlags,
         const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);
  ~Device() override;
  HRESULT CreateSwapChain();
  void ResetState();
  void ReleaseBindings();
  void DestroyIfUnused();
  void BindRenderTarget();
  void MarkTargetRendered();

  // Draw path (DeviceDraw.cpp).
  HRESULT PrepareDraw(const VertexLayout** layout);
  // Null when the shader handle is unknown or the FVF can't be turned into a layout, which
  // PrepareDraw reports as D3DERR_INVALIDCALL. Otherwise the pointer refers to an entry of
  // fvfLayouts_ and is good until that entry is erased.
  const VertexLayout* CurrentLayout();
  // Rewrites key_ from state_ and the kinds of the bound textures. It does not look the program
  // up; PrepareDraw does that next.
  void BuildProgramKey();
  void BuildVertexUniforms();
  void BuildPixelUniforms();
  void BuildPositionUniforms();
  // `program` must be the one in use, since glUniform4fv writes to the current program.
  void UploadUniforms(Program& program);
  // With a nonzero `userBuffer`, every element is read from that one buffer at `userStride` and
  // the streams are ignored. With 0, it returns false when an element's stream has no buffer.
  bool BindStreams(const VertexLayout& layout, GLuint userBuffer, UINT userStride);
  // True when the state wraps a coordinate of this draw: it is then drawn unrolled from the
  // source, with `result` its outcome.
  bool DrawWrapped(const VertexLayout& layout, D3DPRIMITIVETYPE type, UINT primitives, const VertexSource& source,
                   HRESULT* result);

  ULONG refs_ = 1;
  ULONG resourceRefs_ = 0;
  bool shuttingDown_ = false;
  Direct3D8* d3d_;
  // Members are destroyed in reverse order of declaration, so the context outlives those declared
  // below it. Anything that frees GL objects in its destructor has to stay below this line.
  std::unique_ptr<GLContext> gl_;
  D3DDEVICE_CREATION_PARAMETERS creation_;
  D3DPRESENT_PARAMETERS params_;
  D3DCAPS8 caps_;
  Cooperative cooperative_ = Cooperative::kOk;
  bool inScene_ = false;
  BOOL cursorShown_ = FALSE;
  D3DGAMMARAMP gamma_{};

  DeviceState state_;
  // Starts with all bits set so that the first draw builds everything. PrepareDraw clears it only
  // once the layout and program are found and the state is applied, so a draw that fails there
  // leaves the bits for the next one.
  DWORD dirty_ = kDirtyAll;
  std::array<Binding<TextureBase>, kMaxStages> textures_;
  std::array<Stream, kMaxStreams> streams_;
  Binding<IndexBuffer> indices_;
  // Added to every index when drawing from indices_, both by GL and in the VertexSource used for
  // wrapped coordinates.
  UINT baseVertex_ = 0;
  Binding<Surface> renderTarget_;
  // May be empty; ApplyRaster is told whether a depth surface is bound, which is why a change of
  // target also reapplies the raster state.
  Binding<Surface> depthStencil_;

  DefaultPoolLedger ledger_;
  std::unique_ptr<FlipChain> flipChain_;
  std::unique_ptr<Surface> autoDepth_;
  StateApplier applier_;
  ProgramCache programs_;
  // Keyed by the value of state_.vertexShader, so it holds layouts for FVF codes and for shader
  // handles alike. D3DFVF_RESERVED0 is set in the handles and clear in the FVF codes, which keeps
  // the two from colliding.
  std::unordered_map<DWORD, VertexLayout> fvfLayouts_;
  std::map<DWORD, VertexProgram> vertexPrograms_;
  DWORD nextShaderHandle_ = 1;
  GLuint framebuffer_ = 0;
  GLuint vertexArray_ = 0;
  // Refilled by each draw from memory, and by draws whose wrapped coordinates were unrolled, so
  // its contents last for one draw.
  GLuint upVertexBuffer_ = 0;
  GLuint upIndexBuffer_ = 0;
  // Bit n is set while attribute location n is enabled in the vertex array. BindStreams switches
  // only the locations that differ from it.
  DWORD enabledAttributes_ = 0;
  // The vertex array already points at the current streams with the current layout.
  bool streamsBound_ = false;
  ProgramKey key_;
  // Kept from draw to draw and looked up again only when the program or texture bits are dirty.
  // Null makes PrepareDraw fail.
  Program* program_ = nullptr;
  // The name last given to glUseProgram, or 0 for none, so that a run of draws with one program
  // binds it once.
  GLuint usedProgram_ = 0;
  // One counter for each uniform group, raised when its data changes. A program stores the value
  // it last uploaded, so programs that were idle during a change catch up when they are next used.
  uint64_t generations_[kGroupCount] = {1, 1, 1, 1};
  // Four floats to a register, so register r starts at float 4 * r: register 3 occupies floats 12
  // to 15. The two arrays below are laid out the same way.
  std::array<float, vs::kCount * 4> vertexUniforms_{};
  std::array<float, ps::kCount * 4> pixelUniforms_{};
  std::array<float, pos::kCount * 4> positionUniforms_{};

  friend class Direct3D8;
};

}  // namespace d3d8
