#pragma once
// The scene's vertex-buffer page manager. Nothing adds pages, so the list stays empty; the memory
// statistics and the device release still walk it.
#include <vector>

#include "platform/d3d8/d3d8.h"

class qorScene;

class CVBManager {
 public:
  ~CVBManager() { ReleasePages(); }

  // "CVBManager stat: VB pages: %d, used VRAM: %dKb".
  void LogStats(qorScene* scene) const;
  void ReleasePages();

 private:
  struct Page {
    IDirect3DVertexBuffer8* buffer = nullptr;
  };
  std::vector<Page> m_pages;
};
