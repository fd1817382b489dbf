#include "platform/d3d8/Device.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/MatrixMath.h"
#include "platform/d3d8/VertexShaderProgram.h"
#include "platform/d3d8/WindowLink.h"

namespace d3d8 {
namespace {

bool ResolvePresentParameters(D3DPRESENT_PARAMETERS* params, SDL_Window* window) {
  if (params->Windowed && params->BackBufferFormat == D3DFMT_UNKNOWN)
    params->BackBufferFormat = D3DFMT_X8R8G8B8;
  if (!IsBackBufferFormat(params->BackBufferFormat)) return false;
  if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
    int width = 0, height = 0;
    if (!params->Windowed || !WindowSize(window, &width, &height)) return false;
    params->BackBufferWidth = UINT(width);
    params->BackBufferHeight = UINT(height);
  }
  if (params->BackBufferCount == 0) params->BackBufferCount = 1;
  if (params->EnableAutoDepthStencil && !IsDepthFormat(params->AutoDepthStencilFormat))
    return false;
  return true;
}

}  // namespace

Device* Device::Create(Direct3D8* d3d, HWND focusWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                       HRESULT* result) {
  SDL_Window* window = SDLWindowOf(params.hDeviceWindow ? params.hDeviceWindow : focusWindow);
  D3DPRESENT_PARAMETERS resolved = params;
  if (!ResolvePresentParameters(&resolved, window)) {
    *result = D3DERR_INVALIDCALL;
    return nullptr;
  }
  std::unique_ptr<GLContext> gl = GLContext::Create(window);
  if (!gl) {
    *result = D3DERR_NOTAVAILABLE;
    return nullptr;
  }
  Device* device = new Device(d3d, std::move(gl), focusWindow, behaviorFlags, resolved, caps);
  *result = device->CreateSwapChain();
  if (FAILED(*result)) {
    device->Release();
    return nullptr;
  }
  return device;
}

Device::Device(Direct3D8* d3d, std::unique_ptr<GLContext> gl, HWND focusWindow,
               DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : d3d_(d3d), gl_(std::move(gl)), params_(params), caps_(caps) {
  d3d_->AddRef();
  creation_ = {0, D3DDEVTYPE_HAL, focusWindow, behaviorFlags};
  for (int i = 0; i < 256; ++i) {
    WORD value = WORD(i * 257);
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = value;
  }
  MakeCurrent();
  glGenFramebuffers(1, &framebuffer_);
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &upVertexBuffer_);
  glGenBuffers(1, &upIndexBuffer_);
  applier_.Create();
}

Device::~Device() {
  MakeCurrent();
  programs_.Clear();
  flipChain_.reset();
  autoDepth_.reset();
  applier_.Destroy();
  glDeleteBuffers(1, &upVertexBuffer_);
  glDeleteBuffers(1, &upIndexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteFramebuffers(1, &framebuffer_);
  gl_.reset();
  d3d_->Release();
}

HRESULT Device::CreateSwapChain() {
  MakeCurrent();
  flipChain_ = std::make_unique<FlipChain>(this, params_.BackBufferWidth,
                                           params_.BackBufferHeight, params_.BackBufferFormat);
  if (params_.EnableAutoDepthStencil)
    autoDepth_.reset(new Surface(this, Surface::Kind::kDepthStencil, params_.BackBufferWidth,
                                 params_.BackBufferHeight, params_.AutoDepthStencilFormat,
                                 D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true));
  ResetState();
  return D3D_OK;
}

void Device::ResetState() {
  bool software = (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
  SetDefaultState(&state_, params_.EnableAutoDepthStencil != FALSE, software,
                  params_.BackBufferWidth, params_.BackBufferHeight);
  renderTarget_.Reset(flipChain_->BackBuffer());
  depthStencil_.Reset(autoDepth_.get());
  applier_.Invalidate();
  dirty_ = kDirtyAll;
  streamsBound_ = false;
  inScene_ = false;
}

void Device::ReleaseBindings() {
  for (auto& texture : textures_) texture.Reset(nullptr);
  for (auto& stream : streams_) stream.buffer.Reset(nullptr);
  streamsBound_ = false;
  indices_.Reset(nullptr);
  renderTarget_.Reset(nullptr);
  depthStencil_.Reset(nullptr);
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
  if (refs_ == 0) return 0;
  if (--refs_ > 0) return refs_;
  shuttingDown_ = true;
  MakeCurrent();
  ReleaseBindings();
  shuttingDown_ = false;
  DestroyIfUnused();
  return 0;
}

void Device::DestroyIfUnused() {
  if (refs_ == 0 && resourceRefs_ == 0 && !shuttingDown_) delete this;
}

HRESULT Device::QueryDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  AddRef();
  *device = this;
  return D3D_OK;
}

void Device::OnResourceCreated(ResourceCore* resource) {
  ++resourceRefs_;
  if (resource->Pool() == D3DPOOL_DEFAULT) ledger_.Add(resource);
}

void Device::OnResourceUnreferenced(ResourceCore* resource) { ledger_.Remove(resource); }

void Device::OnResourceDestroyed() {
  applier_.ForgetTextures();
  dirty_ |= kDirtyTextures;
  --resourceRefs_;
  DestroyIfUnused();
}

DeviceObjectCounts CountDeviceObjects(IDirect3DDevice8* device) {
  const Device* ours = dynamic_cast<const Device*>(device);
  return ours ? DeviceObjectCounts{ours->LiveResources(), ours->LinkedPrograms()} : DeviceObjectCounts{};
}

UINT Device::GetAvailableTextureMem() { return 128u << 20; }

HRESULT Device::GetDirect3D(IDirect3D8** d3d) {
  if (!d3d) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *d3d = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) { return d3d_->GetAdapterDisplayMode(0, mode); }

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  *params = creation_;
  return D3D_OK;
}

HRESULT Device::SetCursorProperties(UINT, UINT, IDirect3DSurface8* image) {
  return image ? D3D_OK : D3DERR_INVALIDCALL;
}

void Device::SetCursorPosition(int, int, DWORD) {}

BOOL Device::ShowCursor(BOOL show) {
  BOOL previous = cursorShown_;
  cursorShown_ = show;
  return previous;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  *surface = flipChain_->BackBuffer();
  (*surface)->AddRef();
  return D3D_OK;
}

void Device::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) {
  if (ramp) gamma_ = *ramp;
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  if (ramp) *ramp = gamma_;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  if (cooperative_ != Cooperative::kOk) return D3DERR_DEVICELOST;
  MakeCurrent();
  flipChain_->Present(*gl_, gamma_);
  dirty_ |= kDirtyTarget;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  Surface* colour = target ? dynamic_cast<Surface*>(target) : renderTarget_.get();
  Surface* depthSurface = depth ? dynamic_cast<Surface*>(depth) : nullptr;
  if (!colour || !colour->CanRenderTo()) return D3DERR_INVALIDCALL;
  if (depth && (!depthSurface || !depthSurface->IsDepth())) return D3DERR_INVALIDCALL;
  renderTarget_.Reset(colour);
  depthStencil_.Reset(depthSurface);
  state_.viewport = {0, 0, colour->Desc().Width, colour->Desc().Height, 0.0f, 1.0f};
  dirty_ |= kDirtyTarget | kDirtyViewport | kDirtyRaster;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** target) {
  if (!target || !renderTarget_) return D3DERR_INVALIDCALL;
  *target = renderTarget_.get();
  (*target)->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** depth) {
  if (!depth) return D3DERR_INVALIDCALL;
  *depth = depthStencil_.get();
  if (!*depth) return D3DERR_NOTFOUND;
  (*depth)->AddRef();
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

void Device::BindRenderTarget() {
  if (!(dirty_ & kDirtyTarget)) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  renderTarget_->Attach();
  if (depthStencil_)
    depthStencil_->Attach();
  else
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              0);
  dirty_ &= ~kDirtyTarget;
}

void Device::MarkTargetRendered() { renderTarget_->MarkRendered(); }

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
  if (cooperative_ != Cooperative::kOk) return D3D_OK;
  MakeCurrent();
  BindRenderTarget();
  applier_.PrepareClear();
  dirty_ |= kDirtyRaster;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  if (flags & D3DCLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;
  glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f,
               (color & 255) / 255.0f, ((color >> 24) & 255) / 255.0f);
  glClearDepth(z);
  glClearStencil(GLint(stencil));
  const D3DVIEWPORT8& v = state_.viewport;
  D3DRECT whole = {LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
  if (!rects || count == 0) {
    rects = &whole;
    count = 1;
  }
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < count; ++i) {
    LONG x1 = std::max(rects[i].x1, whole.x1), y1 = std::max(rects[i].y1, whole.y1);
    LONG x2 = std::min(rects[i].x2, whole.x2), y2 = std::min(rects[i].y2, whole.y2);
    if (x2 <= x1 || y2 <= y1) continue;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  if (mask & GL_COLOR_BUFFER_BIT) MarkTargetRendered();
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  DWORD index = state;
  if (index == D3DTS_VIEW)
    state_.view = *matrix;
  else if (index == D3DTS_PROJECTION)
    state_.projection = *matrix;
  else if (index >= D3DTS_TEXTURE0 && index <= D3DTS_TEXTURE7)
    state_.texture[index - D3DTS_TEXTURE0] = *matrix;
  else if (index >= 256 && index < 256 + kWorldMatrices)
    state_.world[index - 256] = *matrix;
  else
    return D3DERR_INVALIDCALL;
  dirty_ |= kDirtyTransforms | kDirtyLighting | kDirtyClipPlanes;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  DWORD index = state;
  if (index == D3DTS_VIEW)
    *matrix = state_.view;
  else if (index == D3DTS_PROJECTION)
    *matrix = state_.projection;
  else if (index >= D3DTS_TEXTURE0 && index <= D3DTS_TEXTURE7)
    *matrix = state_.texture[index - D3DTS_TEXTURE0];
  else if (index >= 256 && index < 256 + kWorldMatrices)
    *matrix = state_.world[index - 256];
  else
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX current;
  if (!matrix || FAILED(GetTransform(state, &current))) return D3DERR_INVALIDCALL;
  D3DMATRIX product = Multiply(*matrix, current);
  return SetTransform(state, &product);
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& target = renderTarget_->Desc();
  if (viewport->X + viewport->Width > target.Width ||
      viewport->Y + viewport->Height > target.Height || viewport->Width == 0 ||
      viewport->Height == 0)
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  dirty_ |= kDirtyViewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  state_.material = *material;
  dirty_ |= kDirtyLighting;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  LightSlot& slot = state_.lights[index];
  if (slot.light.Type != light->Type) dirty_ |= kDirtyProgram;
  slot.light = *light;
  dirty_ |= kDirtyLighting;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  auto it = state_.lights.find(index);
  if (!light || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) {
    if (!enable) return D3D_OK;
    it = state_.lights.emplace(index, LightSlot{DefaultLight(), false}).first;
  }
  bool on = enable != FALSE;
  if (it->second.enabled == on) return D3D_OK;
  if (on) {
    DWORD active = 0;
    for (const auto& entry : state_.lights) active += entry.second.enabled ? 1 : 0;
    if (active >= kMaxActiveLights) return D3DERR_INVALIDCALL;
  }
  it->second.enabled = on;
  dirty_ |= kDirtyProgram | kDirtyLighting;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  auto it = state_.lights.find(index);
  if (!enable || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(state_.clipPlanes[index].data(), plane, 4 * sizeof(float));
  dirty_ |= kDirtyClipPlanes;
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clipPlanes[index].data(), 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (DWORD(state) >= kMaxRenderState) return D3DERR_INVALIDCALL;
  if (state_.renderStates[state] == value) return D3D_OK;
  state_.renderStates[state] = value;
  dirty_ |= RenderStateDirtyBits(state);
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || DWORD(state) >= kMaxRenderState) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (!texture || stage >= kMaxStages) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (TextureBase* bound = textures_[stage].get()) {
    *texture = dynamic_cast<IDirect3DBaseTexture8*>(bound);
    (*texture)->AddRef();
  }
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
  TextureBase* base = texture ? AsTextureBase(texture) : nullptr;
  if (texture && !base) return D3DERR_INVALIDCALL;
  TextureBase* old = textures_[stage].get();
  bool kindChanged = !old || !base || old->Storage().IsCube() != base->Storage().IsCube();
  textures_[stage].Reset(base);
  dirty_ |= kDirtyTextures | (kindChanged ? DWORD(kDirtyProgram) : 0u);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= kMaxStages || DWORD(type) >= kMaxStageState) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kMaxStages || DWORD(type) >= kMaxStageState) return D3DERR_INVALIDCALL;
  if (state_.stageStates[stage][type] == value) return D3D_OK;
  state_.stageStates[stage][type] = value;
  dirty_ |= StageStateDirtyBits(type);
  return D3D_OK;
}

HRESULT Device::ValidateDevice(DWORD* passes) {
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  VertexBuffer* vb = buffer ? dynamic_cast<VertexBuffer*>(buffer) : nullptr;
  if (buffer && !vb) return D3DERR_INVALIDCALL;
  streams_[stream].buffer.Reset(vb);
  streams_[stream].stride = stride;
  streamsBound_ = false;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (!buffer || !stride || stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  *buffer = streams_[stream].buffer.get();
  if (*buffer) (*buffer)->AddRef();
  *stride = streams_[stream].stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertex) {
  IndexBuffer* ib = indices ? dynamic_cast<IndexBuffer*>(indices) : nullptr;
  if (indices && !ib) return D3DERR_INVALIDCALL;
  indices_.Reset(ib);
  baseVertex_ = baseVertex;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** indices, UINT* baseVertex) {
  if (!indices || !baseVertex) return D3DERR_INVALIDCALL;
  *indices = indices_.get();
  if (*indices) (*indices)->AddRef();
  *baseVertex = baseVertex_;
  return D3D_OK;
}

// A declaration without a program would feed the fixed-function pipeline, which this device
// takes through FVF codes only: such shaders are refused.
HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
  VertexShaderProgram shader;
  return RegisterVertexShader(shader, shader.Create(declaration, function), handle);
}

HRESULT Device::RegisterVertexShader(const VertexShaderProgram& shader, HRESULT created, DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = 0;
  HRESULT result = created;
  if (FAILED(result)) {
    std::fprintf(stderr, "d3d8: vertex shader refused: %s\n", shader.GetError().c_str());
    return result;
  }
  return RegisterVertexProgram(
      {shader.GetElements(), shader.GetSource(), shader.GetConstants(), shader.WritesPointSize()}, handle);
}

HRESULT Device::RegisterVertexProgram(const VertexProgram& program, DWORD* handle) {
  if (!handle || program.glsl.empty() || caps_.VertexShaderVersion == 0) return D3DERR_INVALIDCALL;
  // Odd values are shader handles; even ones are FVF codes.
  DWORD value = (nextShaderHandle_ << 1) | 1;
  ++nextShaderHandle_;
  vertexPrograms_[value] = program;
  *handle = value;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  auto program = vertexPrograms_.find(handle);
  if ((handle & D3DFVF_RESERVED0) && program == vertexPrograms_.end()) return D3DERR_INVALIDCALL;
  if (state_.vertexShader != handle) {
    dirty_ |= kDirtyProgram | kDirtyClipPlanes;
    streamsBound_ = false;
  }
  state_.vertexShader = handle;
  if (program != vertexPrograms_.end())
    for (const ShaderConstant& constant : program->second.constants)
      SetVertexShaderConstant(constant.index, constant.value, 1);
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state_.vertexShader;
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  if (!vertexPrograms_.erase(handle)) return D3DERR_INVALIDCALL;
  if (state_.vertexShader == handle) state_.vertexShader = 0;
  dirty_ |= kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  if (!data || reg + count > kVertexShaderConstants) return D3DERR_INVALIDCALL;
  std::memcpy(state_.vsConstants[reg].data(), data, count * 4 * sizeof(float));
  dirty_ |= kDirtyConstants;
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  if (!data || reg + count > kVertexShaderConstants) return D3DERR_INVALIDCALL;
  std::memcpy(data, state_.vsConstants[reg].data(), count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD*, DWORD* handle) {
  if (handle) *handle = 0;
  return D3DERR_INVALIDCALL;  // the caps profile has no pixel shaders
}

HRESULT Device::SetPixelShader(DWORD handle) { return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT Device::GetPixelShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = 0;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD) { return D3DERR_INVALIDCALL; }

HRESULT CreateVertexShaderFromTokens(IDirect3DDevice8* device, const DWORD* declaration, size_t declarationTokens,
                                     const DWORD* function, size_t functionTokens, DWORD* handle) {
  Device* ours = dynamic_cast<Device*>(device);
  if (!ours) return D3DERR_INVALIDCALL;
  VertexShaderProgram shader;
  HRESULT created = shader.Create({declaration, declaration ? declarationTokens : 0},
                                  {function, function ? functionTokens : 0});
  return ours->RegisterVertexShader(shader, created, handle);
}

HRESULT CreateVertexProgram(IDirect3DDevice8* device, const VertexProgram& program,
                            DWORD* handle) {
  Device* ours = dynamic_cast<Device*>(device);
  return ours ? ours->RegisterVertexProgram(program, handle) : D3DERR_INVALIDCALL;
}

}  // namespace d3d8
