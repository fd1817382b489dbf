#pragma once
// A picture file over the whole screen, faded in and out by the program's start before the
// game begins. The GUI makes it (qorScene::CreateSplashPicture); the start only draws it.
#include "platform/d3d8/d3d8.h"

class qorScene;

class CSplashPicture {
 public:
  virtual ~CSplashPicture() = default;
  // False when the file gave no picture: it then draws nothing.
  virtual bool HasPicture() const = 0;
  // Every part of the picture in the colour; the caller begins and ends the device's scene.
  virtual void Draw(IDirect3DDevice8* device, qorScene* scene, D3DCOLOR colour) = 0;
};
