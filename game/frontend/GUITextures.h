#pragma once
// The game's GUI textures live in ".\Textures\GUI\": each is loaded at its first use and shared
// for the rest of the run.
class CTexture;
class qorScene;

// Null when the file is missing.
CTexture* GameGUITexture(qorScene* scene, const char* name);
