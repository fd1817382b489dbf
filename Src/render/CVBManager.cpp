/*
 * Reports the number and total size of the vertex-buffer pages, and releases their buffers.
 */
#include "render/CVBManager.h"

#include "core/CConsole.h"
#include "core/qorScene.h"

void CVBManager::LogStats(qorScene* scene) const {
  UINT bytes = 0;
  for (const Page& page : m_pages) {
    D3DVERTEXBUFFER_DESC desc{};
    if (page.buffer && SUCCEEDED(page.buffer->GetDesc(&desc))) bytes += desc.Size;
  }
  LogMessage(scene->GetConsole(), "CVBManager stat: VB pages: %d, used VRAM: %dKb", static_cast<int>(m_pages.size()),
             static_cast<int>(bytes / 1024));
}

// Emptying the list makes a repeated call harmless, such as the destructor's after an explicit
// release.
void CVBManager::ReleasePages() {
  for (Page& page : m_pages) {
    if (page.buffer) page.buffer->Release();
  }
  m_pages.clear();
}
