// 1,000 textured, lit batches of 500 triangles a frame at 800 x 600: through the Direct3D 8
// layer, and through a raw GL loop doing the same work on a context of its own. Prints frames
// per second and the CPU time of the submitting thread per draw call; their ratio is the layer's
// overhead. Other work on the machine comes and goes, so the two draw their frames in turn and
// the medians over many frames are reported.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "ProgramStart.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/GL.h"
#include "platform/d3d8/GLContext.h"
#include "platform/d3d8/WindowedParameters.h"
#include "platform/d3d8/d3d8.h"

namespace {

// The triangle count must be a multiple of 2 x kGrid, or buildMesh's row division drops the
// remainder. The batch count fills the 40 x 25 grid of batchWorld exactly.
constexpr int kBatches = 1000, kTrianglesPerBatch = 500, kFrames = 80;
constexpr int kWidth = 800, kHeight = 600, kGrid = 25;  // 25 x 10 cells x 2 = 500 triangles

// Eight packed floats, 32 bytes. The order is fixed by the FVF code in LayerScene and by the
// attribute offsets 0, 12 and 24 in RawScene, so a change here must be made in both.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Appends 11 x 26 = 286 vertices and 10 x 25 x 6 = 1,500 indices. Indices count from 0, so both
// vectors must come in empty.
void buildMesh(std::vector<Vertex>* vertices, std::vector<WORD>* indices) {
  const int rows = kTrianglesPerBatch / (2 * kGrid);
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= kGrid; ++c) {
      float x = c / float(kGrid) - 0.5f, y = r / float(rows) - 0.5f;
      // Only the depth is wavy; the normals all stay at -z, towards the camera.
      float z = 0.1f * std::sin(6.0f * x) * std::cos(6.0f * y);
      vertices->push_back({x, y, z, 0.0f, 0.0f, -1.0f, x + 0.5f, y + 0.5f});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kGrid; ++c) {
      // The cell's corners: a and b on this row, d and e on the next. For r = 1, c = 2 they are
      // 28, 29, 54 and 55, giving triangles 28-29-55 and 28-55-54.
      WORD a = WORD(r * (kGrid + 1) + c), b = WORD(a + 1), d = WORD(a + kGrid + 1), e = WORD(d + 1);
      indices->insert(indices->end(), {a, b, e, a, e, d});
    }
}

// Row-major world matrix placing batch i on a grid in front of the camera.
void batchWorld(int i, float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  // The mesh is one unit wide and high, so it shrinks to 0.08, less than the grid's steps of 0.1
  // across and 0.12 up: neighbours do not overlap.
  m[0] = m[5] = m[10] = 0.08f;
  m[15] = 1.0f;
  // Batch 41 is column 1, row 1: x = 0.1 - 2 = -1.9 and y = 0.12 - 1.5 = -1.38. Elements 12 to 14
  // hold the translation both for Direct3D's row vectors and for GL's column-major matrices, so
  // both scenes use the same array untransposed.
  m[12] = float(i % 40) / 40.0f * 4.0f - 2.0f;
  m[13] = float(i / 40) / 25.0f * 3.0f - 1.5f;
  m[14] = 3.0f;
}

// A 90 degree vertical field of view, looking along +z. Depth runs from 0 at zn to 1 at zf, and
// m[11] copies the eye's z into w for the perspective divide. At the batches' distance of 3 the
// view reaches 4 to each side and 3 up and down, so the whole grid is in sight.
void Projection(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  float zn = 0.5f, zf = 100.0f;
  m[0] = 1.0f / (kWidth / float(kHeight));
  m[5] = 1.0f;
  m[10] = zf / (zf - zn);
  m[11] = 1.0f;
  m[14] = -zn * zf / (zf - zn);
}

// CPU time of the calling thread alone: time spent waiting, or used by other threads of the
// process, is not in it.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of the submitting thread's CPU spent drawing one frame, and of wall time for the frame.
struct FrameTimes {
  // cpu covers just the loop of draw calls; wall also takes in the clear, the present or flush,
  // and the wait for the GPU.
  double cpu, wall;
};

// A benchmark that drew nothing would measure nothing. After Present the back buffer holds the
// frame before the last.
void ReportDrawn(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  back->Release();
  size_t drawn = 0;
  // The colour must be the one LayerScene::Frame clears to; any other pixel counts as drawn.
  for (D3DCOLOR p : pixels) drawn += p != 0xFF000040;
  std::printf("d3d8 layer: %zu of %zu pixels drawn in a frame\n", drawn, pixels.size());
}

// The Direct3D 8 side of the comparison. The constructor sets all state that stays the same, so
// that a frame changes only the world matrix between draws. It owns its interfaces through plain
// pointers, which the destructor releases.
class LayerScene {
 public:
  LayerScene(const std::vector<Vertex>& vertices, const std::vector<WORD>& indices) : vertexCount_(UINT(vertices.size())) {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = WindowedParameters(kWidth, kHeight);
    // The device makes and binds the depth buffer itself, in the same 24 + 8 bit layout as
    // RawScene's renderbuffer.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    device_->CreateVertexBuffer(UINT(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb_);
    device_->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_);
    device_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_);
    BYTE* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    vb_->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    vb_->Unlock();
    ib_->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib_->Unlock();
    D3DLOCKED_RECT locked;
    texture_->LockRect(0, &locked, nullptr, 0);
    // A checkerboard of 8 x 8 texel squares: (8, 0) is white, (8, 8) grey. Rows are stepped by
    // Pitch, which may be more than 64 x 4 bytes.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
            ((x ^ y) & 8) ? 0xFFFFFFFF : 0xFF808080;
    texture_->UnlockRect(0);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // The direction in which the light travels, so normals along -z face it.
    light.Direction = {0.3f, -0.3f, 1.0f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    // 0x20 / 255 is about 0.125, the ambient term written into the raw shader.
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    D3DMATRIX projection;
    Projection(&projection._11);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTexture(0, texture_);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    // GL starts with culling off, so it is turned off here too.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // An FVF code in place of a shader handle selects the fixed-function pipeline.
    device_->SetVertexShader(fvf);
    device_->SetStreamSource(0, vb_, sizeof(Vertex));
    device_->SetIndices(ib_, 0);
  }
  // Unbinds first, because the device keeps its own references to bound resources, then releases
  // them before the device and the device before its parent.
  ~LayerScene() {
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    texture_->Release();
    ib_->Release();
    vb_->Release();
    device_->Release();
    d3d_->Release();
  }

  FrameTimes Frame() {
    double start = wallSeconds();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
    device_->BeginScene();
    // The CPU clock starts after the clear, and stops before EndScene and Present.
    double before = threadSeconds();
    for (int i = 0; i < kBatches; ++i) {
      D3DMATRIX world;
      batchWorld(i, &world._11);
      // No view matrix is set, so it stays the identity and the world matrix alone does the work
      // of the raw shader's worldView.
      device_->SetTransform(D3DTS_WORLD, &world);
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount_, 0, kTrianglesPerBatch);
    }
    double cpu = threadSeconds() - before;
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    // Waits for the GPU, so that the wall time includes the drawing and no work is left over to
    // slow the raw frame that may follow.
    glFinish();
    return {cpu, wallSeconds() - start};
  }
  // The :: is needed: inside the class the bare name finds this method, not the free function.
  void ReportDrawn() { ::ReportDrawn(device_); }

 private:
  UINT vertexCount_;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* vb_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
};

// One directional light and an ambient term, worked out per vertex and multiplied by the texture.
// Attribute locations 0, 2 and 8 must match those RawScene enables.
GLuint compileProgram() {
  const char* vs =
      "#version 330 core\n"
      "layout(location = 0) in vec3 p; layout(location = 2) in vec3 n; layout(location = 8) in vec2 t;\n"
      "uniform mat4 worldView, projection; uniform vec3 light;\n"
      "out vec4 colour; out vec2 uv;\n"
      "void main() { vec4 e = worldView * vec4(p, 1.0); gl_Position = projection * e;\n"
      "  vec3 N = mat3(worldView) * n; colour = vec4(vec3(0.125) + max(dot(N, -light), 0.0), 1.0);\n"
      "  uv = t; }\n";
  const char* fs =
      "#version 330 core\nin vec4 colour; in vec2 uv; uniform sampler2D tex; out vec4 o;\n"
      "void main() { o = clamp(colour, 0.0, 1.0) * texture(tex, uv); }\n";
  GLuint program = glCreateProgram();
  for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // Only marks the shader for deletion; it lives on while attached and goes with the program.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

// The same mesh, texture and matrices drawn by plain GL calls into a framebuffer of its own. As in
// LayerScene, all but the world matrix is set once in the constructor.
class RawScene {
 public:
  RawScene(const std::vector<Vertex>& vertices, const std::vector<WORD>& indices) {
    context_ = d3d8::GLContext::Create(nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glGenVertexArrays(1, &vao_);
    // Bound before the buffers, since the vertex array records the index buffer binding and the
    // attribute pointers; Frame then needs no binding of its own.
    glBindVertexArray(vao_);
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
    // Each pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
    // vertex buffer must be bound by now.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
    for (GLuint a : {0u, 2u, 8u}) glEnableVertexAttribArray(a);
    std::vector<DWORD> texels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) texels[i] = (((i % 64) ^ (i / 64)) & 8) ? 0xFFFFFFFF : 0xFF808080;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // Needed for more than looks: GL's default minifying filter expects mipmaps, and this texture
    // has a single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    program_ = compileProgram();
    // The glUniform calls below write to the program in use, so this must come before them.
    glUseProgram(program_);
    worldView_ = glGetUniformLocation(program_, "worldView");
    float projection[16];
    Projection(projection);
    glUniformMatrix4fv(glGetUniformLocation(program_, "projection"), 1, GL_FALSE, projection);
    // About the direction of LayerScene's light, given at nearly unit length because the shader
    // does not normalise it.
    glUniform3f(glGetUniformLocation(program_, "light"), 0.29f, -0.29f, 0.91f);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
  }
  ~RawScene() {
    // The layer's context may be the current one, and object names belong to a context: without
    // this the deletes could hit its objects. The context itself goes after this body, with its
    // unique_ptr.
    context_->MakeCurrent();
    glDeleteProgram(program_);
    glDeleteTextures(1, &texture_);
    glDeleteTextures(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteBuffers(2, buffers_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteFramebuffers(1, &framebuffer_);
  }

  FrameTimes Frame() {
    double start = wallSeconds();
    // Switching contexts counts in the wall time but not in the CPU time per draw.
    context_->MakeCurrent();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    double before = threadSeconds();
    for (int i = 0; i < kBatches; ++i) {
      float world[16];
      batchWorld(i, world);
      glUniformMatrix4fv(worldView_, 1, GL_FALSE, world);
      // 1,500 indices; the null pointer is offset 0 in the bound index buffer.
      glDrawElements(GL_TRIANGLES, kTrianglesPerBatch * 3, GL_UNSIGNED_SHORT, nullptr);
    }
    double cpu = threadSeconds() - before;
    glFlush();
    glFinish();
    return {cpu, wallSeconds() - start};
  }

 private:
  std::unique_ptr<d3d8::GLContext> context_;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0, buffers_[2] = {}, texture_ = 0, program_ = 0;
  GLint worldView_ = -1;
};

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: for 80
// values, those at 39 and 40. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

constexpr char kUsage[] =
    "usage: d3d8_batches\n"
    "1,000 lit, textured batches a frame through the Direct3D 8 layer against the same in raw GL.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  std::vector<Vertex> vertices;
  std::vector<WORD> indices;
  buildMesh(&vertices, &indices);
  LayerScene layer(vertices, indices);
  RawScene raw(vertices, indices);
  // The first frame of each builds its programs.
  layer.Frame();
  raw.Frame();
  std::vector<double> layerCpu, rawCpu, layerWall, rawWall, ratios;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Alternating which goes first, so that neither always meets the same caches.
    FrameTimes a{}, b{};
    if (frame % 2 == 0) {
      a = layer.Frame();
      b = raw.Frame();
    } else {
      b = raw.Frame();
      a = layer.Frame();
    }
    // Seconds a frame to microseconds a draw: 0.002 s over 1,000 batches is 2 us.
    layerCpu.push_back(a.cpu / kBatches * 1e6);
    rawCpu.push_back(b.cpu / kBatches * 1e6);
    layerWall.push_back(a.wall);
    rawWall.push_back(b.wall);
    // Taken within a pair, so that a slow spell of the machine that hits both frames largely
    // cancels out.
    ratios.push_back(a.cpu / b.cpu);
  }
  // Left until the timing is over, as reading the surface back would disturb it.
  layer.ReportDrawn();
  std::printf("%d batches x %d triangles at %d x %d, medians of %d frames each, drawn in turn\n", kBatches,
              kTrianglesPerBatch, kWidth, kHeight, kFrames);
  std::printf("d3d8 layer: %7.2f fps, %7.2f us CPU per draw call\n", 1.0 / median(layerWall), median(layerCpu));
  std::printf("raw GL:     %7.2f fps, %7.2f us CPU per draw call\n", 1.0 / median(rawWall), median(rawCpu));
  // The median of the pairs' ratios, which need not equal the quotient of the two medians printed
  // above.
  std::printf("ratio (layer / raw CPU per draw, median of the frame pairs): %.2f\n", median(ratios));
  return 0;
}
