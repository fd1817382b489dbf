#pragma once
// The D3DX shader assembler: vs.1.x text into the token stream CreateVertexShader takes.
#include "platform/d3dx/ID3DXBuffer.h"

#define D3DXASM_DEBUG 1
#define D3DXASM_SKIPVALIDATION 2

// The D3DX failure codes (facility 0x876).
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

// compiledShader receives the tokens; constants, when asked for, the CONST declaration fragment
// of the "def" lines (null when there are none); compilationErrors the error text on failure.
HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors);
