// The console on screen: the panel that slides down from the top with the newest log rows, and
// while closed the few most recent lines over the game.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CConsole.h"
#include "core/DynamicVertexBuffer.h"
#include "core/EngineSettings.h"
#include "core/Matrix4.h"
#include "core/ScreenOverlayItem.h"
#include "platform/d3d8/d3d8.h"
#include "core/qorScene.h"

namespace {
// Added or taken once per Render call, so the panel needs about twenty calls for the full way,
// whatever the frame rate.
constexpr float kSlideStep = 0.05f;
constexpr float kPanelDepth = 0.9f;
constexpr int kBlinkFrames = 20;
constexpr int kOverlayRows = 3;
// The scene's dynamic buffer of XYZ | DIFFUSE | TEX1 vertices.
constexpr int kPanelBuffer = 4;
// appendGlyph must emit exactly this many vertices, since drawGlyphs cuts its batches at multiples
// of it.
constexpr UINT kVerticesPerGlyph = 6;

// Indexes m_cornerColours, which CreateDeviceObjects fills in the order of the kConsoleCorners
// settings, so the values must keep matching that order.
enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

// Clip-space vertices: the console draws with identity matrices.
struct PanelVertex {
  // The field order and types must match kPanelFvf, and sizeof(PanelVertex) serves as the stride
  // in both draw paths.
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kPanelFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One character cell from (x0, y0) at the bottom left to (x1, y1) at the top right.
void appendGlyph(std::vector<PanelVertex>& vertices, float x0, float y0, float x1, float y1,
                 const CConsole::GlyphRect& glyph, D3DCOLOR colour) {
  const PanelVertex topLeft{x0, y1, kPanelDepth, colour, glyph.umin, glyph.vmin};
  const PanelVertex topRight{x1, y1, kPanelDepth, colour, glyph.umax, glyph.vmin};
  const PanelVertex bottomLeft{x0, y0, kPanelDepth, colour, glyph.umin, glyph.vmax};
  const PanelVertex bottomRight{x1, y0, kPanelDepth, colour, glyph.umax, glyph.vmax};
  // Two triangles share the diagonal from top right to bottom left. The top edge takes vmin
  // because texture rows run downwards while clip-space y runs upwards.
  vertices.insert(vertices.end(), {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
}

// The background and the frame, straight from memory.
void drawVertices(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT primitives,
                  const std::vector<PanelVertex>& vertices) {
  device->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(PanelVertex));
}

// Glyph quads go through the scene's dynamic buffer, as many characters a batch as it holds.
void drawGlyphs(IDirect3DDevice8* device, qorScene* scene, IDirect3DTexture8* font,
                const std::vector<PanelVertex>& vertices) {
  DynamicVertexBuffer* buffer = scene->GetDynamicVB(kPanelBuffer);
  if (!buffer || vertices.empty()) return;
  device->SetTexture(0, font);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetStreamSource(0, buffer->GetBuffer(), sizeof(PanelVertex));
  // Rounded down to whole glyphs so that no character is split between two batches: a capacity of
  // 1000 gives 996. A capacity below 6 gives 0, which the loop condition tests because a zero step
  // would never end.
  const UINT batch = buffer->GetCapacity() / kVerticesPerGlyph * kVerticesPerGlyph;
  for (size_t first = 0; batch && first < vertices.size(); first += batch) {
    UINT count = static_cast<UINT>(std::min<size_t>(batch, vertices.size() - first));
    UINT start = 0;
    void* data = buffer->Lock(count, &start);
    // A failed lock drops the remaining glyphs but still reaches the unbinding of the font below.
    if (!data) break;
    std::memcpy(data, &vertices[first], count * sizeof(PanelVertex));
    buffer->Unlock();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, start, count / 3);
  }
  device->SetTexture(0, nullptr);
}

// Blended vertex colour times the texture; no lighting, no depth, both faces.
void setPanelStates(IDirect3DDevice8* device) {
  device->SetVertexShader(kPanelFvf);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // The background and the frame are drawn with no texture bound; drawGlyphs binds the font for
  // the text afterwards.
  device->SetTexture(0, nullptr);
}

// The console gives its vertices in clip space: the scene's transforms become identity while
// it draws and come back afterwards.
struct SavedTransforms {
  Matrix4 world, view, projection;
};

// Copies the three matrices before overwriting them. The caller must hand the result to
// restoreTransforms once it has finished drawing.
SavedTransforms useIdentityTransforms(IDirect3DDevice8* device, qorScene* scene) {
  SavedTransforms saved{scene->GetMatrix(qorScene::kMatrixWorld), scene->GetMatrix(qorScene::kMatrixView),
                        scene->GetMatrix(qorScene::kMatrixProjection)};
  for (int32_t kind : {qorScene::kMatrixWorld, qorScene::kMatrixView, qorScene::kMatrixProjection})
    scene->SetMatrix(kind, Matrix4());
  scene->ApplyTransforms(device);
  return saved;
}

void restoreTransforms(IDirect3DDevice8* device, qorScene* scene, const SavedTransforms& saved) {
  scene->SetMatrix(qorScene::kMatrixWorld, saved.world);
  scene->SetMatrix(qorScene::kMatrixView, saved.view);
  scene->SetMatrix(qorScene::kMatrixProjection, saved.projection);
  scene->ApplyTransforms(device);
  // Depth testing and writing are switched on outright, not put back to a saved value. The
  // blending, lighting, culling and stage states from setPanelStates stay in force.
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
}  // namespace

int32_t CConsole::Render(IDirect3DDevice8* device, qorScene* scene) {
  // The slide advances before the null check below, so the animation runs on even in calls that
  // cannot draw.
  if (m_open && m_slide < 1.0f) {
    m_slide += kSlideStep;
  } else if (!m_open && m_slide > 0.0f) {
    m_slide -= kSlideStep;
  }
  // A closing console keeps its panel until the slide has run out; only then does the overlay take
  // over. Repeated float steps may end just below zero, hence the reset to exactly 0.
  bool closed = m_slide <= 0.0f;
  if (closed) m_slide = 0.0f;
  if (!device || !scene) return 0;
  if (closed) {
    RenderClosedOverlay(device, scene);
  } else {
    RenderPanel(device, scene);
  }
  return 0;
}

void CConsole::RenderPanel(IDirect3DDevice8* device, qorScene* scene) {
  // Clip space is 2 units high, so this is the panel's share of the screen scaled by the slide.
  // With m_consoleHeight 20, m_textHeight 40 and a slide of 0.5, h is 0.5 and the bottom edge lies
  // at 0.5.
  float h = 2.0f * static_cast<float>(m_consoleHeight) / static_cast<float>(m_textHeight) * m_slide;
  float bottom = 1.0f - h;
  SavedTransforms saved = useIdentityTransforms(device, scene);
  setPanelStates(device);

  const std::vector<PanelVertex> background = {
      {-1.0f, bottom, kPanelDepth, m_cornerColours[kBottomLeft], 0.0f, 1.0f},
      {-1.0f, 1.0f, kPanelDepth, m_cornerColours[kTopLeft], 0.0f, 0.0f},
      {1.0f, bottom, kPanelDepth, m_cornerColours[kBottomRight], 1.0f, 1.0f},
      {1.0f, 1.0f, kPanelDepth, m_cornerColours[kTopRight], 1.0f, 0.0f},
  };
  drawVertices(device, D3DPT_TRIANGLESTRIP, 2, background);

  // The frame fades in with the slide: halfway, the lower alpha is 100 and the upper 90. The
  // background uses its corner colours unchanged.
  D3DCOLOR lower = D3DCOLOR_ARGB(static_cast<int>(200.0f * m_slide), 0x96, 0x96, 0x80);
  D3DCOLOR upper = D3DCOLOR_ARGB(static_cast<int>(180.0f * m_slide), 0x96, 0x96, 0x80);
  // The first point is repeated at the end to close the outline, so five points give four
  // segments.
  const std::vector<PanelVertex> frame = {
      {-0.99f, bottom + 0.01f, kPanelDepth, lower, 0.0f, 0.0f}, {-0.99f, 0.99f, kPanelDepth, upper, 0.0f, 0.0f},
      {0.99f, 0.99f, kPanelDepth, upper, 0.0f, 0.0f},           {0.99f, bottom + 0.01f, kPanelDepth, lower, 0.0f, 0.0f},
      {-0.99f, bottom + 0.01f, kPanelDepth, lower, 0.0f, 0.0f},
  };
  drawVertices(device, D3DPT_LINESTRIP, 4, frame);

  // Converts the height back to text rows: 40 rows of text and an h of 0.5 give 10. At the start
  // of the slide this can be 0, and then the blink stands still too.
  int visibleRows = static_cast<int>(static_cast<float>(m_textHeight) * h * 0.5f);
  if (visibleRows > 0) {
    // Must come before BuildDisplayRows, which reads the blink phase.
    AdvanceBlink();
    // The text area leaves a margin of 0.02 on either side, so m_textWidth cells run from -0.98 to
    // 0.98.
    float cellWidth = 1.96f / static_cast<float>(m_textWidth);
    float cellHeight = 1.96f / static_cast<float>(m_textHeight);
    std::vector<PanelVertex> glyphs;
    std::vector<std::string> rows = BuildDisplayRows(visibleRows);
    for (size_t j = 0; j < rows.size(); ++j) {
      // Row 0 is the lowest and sits 0.02 above the panel's bottom edge, so the text moves down
      // with the panel.
      float y0 = 1.02f - h + static_cast<float>(j) * cellHeight;
      for (size_t i = 0; i < rows[j].size(); ++i) {
        float x0 = -0.98f + static_cast<float>(i) * cellWidth;
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        const GlyphRect& glyph = m_glyphs[static_cast<unsigned char>(rows[j][i])];
        appendGlyph(glyphs, x0, y0, x0 + cellWidth, y0 + cellHeight, glyph, 0xFFFFFFFF);
      }
    }
    drawGlyphs(device, scene, m_fontTexture, glyphs);
  }
  restoreTransforms(device, scene, saved);
}

void CConsole::AdvanceBlink() {
  // The counter climbs from 0 to 21 before the test succeeds, so each phase lasts 22 calls.
  if (m_blinkCounter > kBlinkFrames) {
    m_blinkCounter = 0;
    m_blinkPhase = !m_blinkPhase;
  } else {
    ++m_blinkCounter;
  }
}

// Rows come out lowest first: m_lines[0] is the edit line, followed by the log from newest to
// oldest, until count rows are filled.
std::vector<std::string> CConsole::BuildDisplayRows(int count) const {
  std::vector<std::string> rows;
  for (size_t i = 0; i < m_lines.size() && static_cast<int>(rows.size()) < count; ++i) {
    AppendLineRows(m_lines[i], i == 0, count, rows);
  }
  return rows;
}

void CConsole::AppendLineRows(const std::string& line, bool isEditLine, int count,
                              std::vector<std::string>& rows) const {
  std::string working = line;
  bool blinkOn = isEditLine && m_blinkPhase;
  // The underscore replaces the character under the cursor in this copy only. A cursor of -1 means
  // the end of the line, where the underscore is appended instead.
  if (blinkOn && m_cursor >= 0 && m_cursor < static_cast<int>(line.size())) working[m_cursor] = '_';
  working += blinkOn && m_cursor == -1 ? '_' : ' ';
  char head = isEditLine ? '>' : '#';
  // The head and the trailing character add two, so a line fits up to m_textWidth - 2 characters:
  // 78 at a width of 80.
  if (static_cast<int>(line.size()) < m_textWidth - 1) {
    rows.push_back(head + working);
    return;
  }
  // Cut from the start; the last, shorter piece is the lowest row.
  size_t piece = static_cast<size_t>(m_textWidth - 2);
  // Rounds up. At a width of 80 a piece holds 78, so a line of 100 characters, 101 with the
  // trailing one, makes two pieces of 78 and 23.
  size_t pieces = (working.size() + piece - 1) / piece;
  // Counts down from the last piece to the first, matching the upward row order. When count is
  // reached, the start of the line is what gets left out.
  for (size_t k = pieces; k-- > 0 && static_cast<int>(rows.size()) < count;) {
    rows.push_back((k == 0 ? head : ']') + working.substr(k * piece, piece));
  }
}

void CConsole::RenderClosedOverlay(IDirect3DDevice8* device, qorScene* scene) {
  // The edit line is not a log line. The empty case is handled apart because subtracting from an
  // unsigned zero would wrap.
  size_t logLines = m_lines.empty() ? 0 : m_lines.size() - 1;
  float timeout = GetNumber("timeout");
  // Returning here also leaves the timeout as it is, so it does not run down while the setting is
  // off or the log is empty.
  if (!ReadSetting(*scene, setting::kConsoleDebugInfo) || logLines == 0 || timeout <= 0.0f) return;
  timeout -= scene->GetDT();
  SetNumber("timeout", timeout);
  // One row for each started unit of timeout: 2.4 gives three rows, 0.5 gives one. As it runs
  // down, the oldest line shown disappears first.
  size_t rows = static_cast<size_t>(static_cast<int>(timeout) + 1);
  if (rows > logLines) rows = logLines;
  if (rows > kOverlayRows) rows = kOverlayRows;
  // Zeroed so that a failed GetViewport leaves a width of 0, which the scale below handles without
  // dividing.
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  // Sized for screens up to 1024 pixels wide; wider ones make the items empty.
  int scale = viewport.Width ? static_cast<int>(1024 / viewport.Width) : 0;
  for (size_t k = 0; k < rows; ++k) {
    // The newest line, k = 0, gets the largest offset: with three rows at scale 1 the offsets are
    // 60, 30 and 0. The index k + 1 skips the edit line.
    ScreenOverlayItem item("#" + m_lines[k + 1], 0, 30 * scale * static_cast<int>(rows - 1 - k), 20 * scale,
                           30 * scale, 0xFFFFFFFF, 1.0f, 1.0f, 1, 0.0f);
    item.clipWidth = static_cast<int32_t>(viewport.Width);
    item.clipHeight = static_cast<int32_t>(viewport.Height);
    scene->QueueOverlayItem(item);
  }
}
