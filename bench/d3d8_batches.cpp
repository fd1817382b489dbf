// 1,000 textured, lit batches of 500 triangles a frame at 800 x 600: through the Direct3D 8
// layer, then through a raw GL loop doing the same work on the same kind of context. Prints
// frames per second and the CPU time of the submitting thread per draw call; their ratio is the
// layer's overhead.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/GL.h"
#include "platform/d3d8/GLContext.h"
#include "platform/d3d8/d3d8.h"

namespace {

constexpr int kBatches = 1000, kTrianglesPerBatch = 500, kFrames = 10;
constexpr int kWidth = 800, kHeight = 600, kGrid = 25;  // 25 x 10 cells x 2 = 500 triangles

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

void BuildMesh(std::vector<Vertex>* vertices, std::vector<WORD>* indices) {
  const int rows = kTrianglesPerBatch / (2 * kGrid);
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= kGrid; ++c) {
      float x = c / float(kGrid) - 0.5f, y = r / float(rows) - 0.5f;
      float z = 0.1f * std::sin(6.0f * x) * std::cos(6.0f * y);
      vertices->push_back({x, y, z, 0.0f, 0.0f, -1.0f, x + 0.5f, y + 0.5f});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kGrid; ++c) {
      WORD a = WORD(r * (kGrid + 1) + c), b = WORD(a + 1), d = WORD(a + kGrid + 1), e = WORD(d + 1);
      indices->insert(indices->end(), {a, b, e, a, e, d});
    }
}

// Row-major world matrix placing batch i on a grid in front of the camera.
void BatchWorld(int i, float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = 0.08f;
  m[15] = 1.0f;
  m[12] = float(i % 40) / 40.0f * 4.0f - 2.0f;
  m[13] = float(i / 40) / 25.0f * 3.0f - 1.5f;
  m[14] = 3.0f;
}

void Projection(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  float zn = 0.5f, zf = 100.0f;
  m[0] = 1.0f / (kWidth / float(kHeight));
  m[5] = 1.0f;
  m[10] = zf / (zf - zn);
  m[11] = 1.0f;
  m[14] = -zn * zf / (zf - zn);
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  double fps, microsecondsPerDraw;
};

// A benchmark that drew nothing would measure nothing.
void CheckDrawn(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  back->Release();
  size_t drawn = 0;
  for (D3DCOLOR p : pixels) drawn += p != 0xFF000040;
  std::printf("d3d8 layer: %zu of %zu pixels drawn in the last frame\n", drawn, pixels.size());
}

Result RunLayer(const std::vector<Vertex>& vertices, const std::vector<WORD>& indices) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice8* device = nullptr;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  IDirect3DTexture8* texture = nullptr;
  device->CreateVertexBuffer(UINT(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, fvf,
                             D3DPOOL_MANAGED, &vb);
  device->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                            D3DPOOL_MANAGED, &ib);
  device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  BYTE* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
  vb->Unlock();
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, indices.data(), indices.size() * 2);
  ib->Unlock();
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          ((x ^ y) & 8) ? 0xFFFFFFFF : 0xFF808080;
  texture->UnlockRect(0);
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0.3f, -0.3f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
  D3DMATRIX projection;
  Projection(&projection._11);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(fvf);
  device->SetStreamSource(0, vb, sizeof(Vertex));
  device->SetIndices(ib, 0);
  double cpu = 0.0, start = 0.0;
  for (int frame = -1; frame < kFrames; ++frame) {
    if (frame == 0) start = WallSeconds();  // the first frame builds the program
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
    device->BeginScene();
    double before = ThreadSeconds();
    for (int i = 0; i < kBatches; ++i) {
      D3DMATRIX world;
      BatchWorld(i, &world._11);
      device->SetTransform(D3DTS_WORLD, &world);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()), 0,
                                   kTrianglesPerBatch);
    }
    if (frame >= 0) cpu += ThreadSeconds() - before;
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();
  }
  double elapsed = WallSeconds() - start;
  CheckDrawn(device);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  texture->Release();
  ib->Release();
  vb->Release();
  device->Release();
  d3d->Release();
  return {kFrames / elapsed, cpu / (kFrames * kBatches) * 1e6};
}

GLuint CompileProgram() {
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
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

Result RunRawGL(const std::vector<Vertex>& vertices, const std::vector<WORD>& indices) {
  auto context = d3d8::GLContext::Create(nullptr);
  GLuint framebuffer, colour, depth, vao, buffers[2], texture;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
  for (GLuint a : {0u, 2u, 8u}) glEnableVertexAttribArray(a);
  std::vector<DWORD> texels(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) texels[i] = (((i % 64) ^ (i / 64)) & 8) ? 0xFFFFFFFF : 0xFF808080;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLuint program = CompileProgram();
  glUseProgram(program);
  GLint worldView = glGetUniformLocation(program, "worldView");
  float projection[16];
  Projection(projection);
  glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
  glUniform3f(glGetUniformLocation(program, "light"), 0.29f, -0.29f, 0.91f);
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_DEPTH_TEST);
  double cpu = 0.0, start = 0.0;
  for (int frame = -1; frame < kFrames; ++frame) {
    if (frame == 0) start = WallSeconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    double before = ThreadSeconds();
    for (int i = 0; i < kBatches; ++i) {
      float world[16];
      BatchWorld(i, world);
      glUniformMatrix4fv(worldView, 1, GL_FALSE, world);
      glDrawElements(GL_TRIANGLES, kTrianglesPerBatch * 3, GL_UNSIGNED_SHORT, nullptr);
    }
    if (frame >= 0) cpu += ThreadSeconds() - before;
    glFlush();
    glFinish();
  }
  double elapsed = WallSeconds() - start;
  glDeleteProgram(program);
  glDeleteTextures(1, &texture);
  glDeleteTextures(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &framebuffer);
  return {kFrames / elapsed, cpu / (kFrames * kBatches) * 1e6};
}

}  // namespace

int main() {
  std::vector<Vertex> vertices;
  std::vector<WORD> indices;
  BuildMesh(&vertices, &indices);
  Result layer = RunLayer(vertices, indices);
  Result raw = RunRawGL(vertices, indices);
  std::printf("%d batches x %d triangles at %d x %d, %d frames\n", kBatches, kTrianglesPerBatch,
              kWidth, kHeight, kFrames);
  std::printf("d3d8 layer: %7.2f fps, %7.2f us CPU per draw call\n", layer.fps,
              layer.microsecondsPerDraw);
  std::printf("raw GL:     %7.2f fps, %7.2f us CPU per draw call\n", raw.fps,
              raw.microsecondsPerDraw);
  std::printf("ratio (layer / raw CPU per draw): %.2f\n",
              layer.microsecondsPerDraw / raw.microsecondsPerDraw);
  return 0;
}
