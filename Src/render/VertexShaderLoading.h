#pragma once
// The vertex shaders of bump mapping and underwater caustics, read from "shaders\": the compiled
// bump program, handed to the device as it is, and two assembly texts, assembled at their first
// use. Each handle is made at the first use on a device and kept until the scene releases its
// device objects, when the shaders are deleted so that a new device gets its own.
#include <cstdint>
#include <span>

#include "platform/d3d8/d3d8.h"

constexpr DWORD kNoShader = 0xFFFFFFFF;

// Kind 0 makes a vertex shader over the declaration, kind 1 a pixel shader. D3D_OK, or E_FAIL
// with the line "Failed to create shader: hr = 0x%x '%s'" when the file is missing, empty or no
// shader program, or the device refuses it.
HRESULT CreateShaderFromFile(IDirect3DDevice8* device, const char* path, std::span<const DWORD> declaration,
                             int32_t kind, DWORD* handle);
// Assembles the text into a vertex shader over the declaration; the failing result, unlogged.
HRESULT AssembleShaderFromFile(IDirect3DDevice8* device, const char* path, std::span<const DWORD> declaration,
                               DWORD* handle);

// New shaders on the device, or kNoShader.
DWORD CreateDot3Shader(IDirect3DDevice8* device);
DWORD CreateCausticsShader(IDirect3DDevice8* device);
DWORD CreateCaustics2Shader(IDirect3DDevice8* device);

enum class GameShader { kDot3, kCaustics, kCaustics2 };
// The shader made at the first use on this device. kNoShader when that failed: a shader that
// failed is not tried again, nor logged again, until ReleaseGameShaders.
DWORD GetGameShader(IDirect3DDevice8* device, GameShader shader);
// Deletes the shaders made and forgets the failures.
void ReleaseGameShaders(IDirect3DDevice8* device);
