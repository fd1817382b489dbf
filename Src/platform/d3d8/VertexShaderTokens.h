#pragma once
// The token vocabulary of Direct3D 8 vertex shaders beyond the declaration basics of
// D3D8Types.h: the program tokens (instructions and parameters) and the rest of the declaration
// tokens, with the platform's numeric values, so that compiled ".vso" files read as on the
// platform.
#include <cstddef>

#include "platform/d3d8/D3D8Types.h"

// Program: a version token, instructions with their parameter tokens, the end token.
#define D3DVS_END() 0x0000FFFFu

// The most instructions a vs.1.1 program holds. A longer one is no program of that version, and
// a driver may spend a minute compiling it.
constexpr size_t kMaxVertexShaderInstructions = 128;

enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
  D3DSIO_NOP = 0,
  D3DSIO_MOV = 1,
  D3DSIO_ADD = 2,
  D3DSIO_SUB = 3,
  D3DSIO_MAD = 4,
  D3DSIO_MUL = 5,
  D3DSIO_RCP = 6,
  D3DSIO_RSQ = 7,
  D3DSIO_DP3 = 8,
  D3DSIO_DP4 = 9,
  D3DSIO_MIN = 10,
  D3DSIO_MAX = 11,
  D3DSIO_SLT = 12,
  D3DSIO_SGE = 13,
  D3DSIO_EXP = 14,
  D3DSIO_LOG = 15,
  D3DSIO_LIT = 16,
  D3DSIO_DST = 17,
  D3DSIO_FRC = 19,
  D3DSIO_M4x4 = 20,
  D3DSIO_M4x3 = 21,
  D3DSIO_M3x4 = 22,
  D3DSIO_M3x3 = 23,
  D3DSIO_M3x2 = 24,
  D3DSIO_EXPP = 78,
  D3DSIO_LOGP = 79,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};

#define D3DSI_OPCODE_MASK 0x0000FFFFu
#define D3DSI_COMMENTSIZE_SHIFT 16
#define D3DSI_COMMENTSIZE_MASK 0x7FFF0000u

// Parameter tokens: bit 31 set, register number, register type, and either a write mask
// (destination) or a swizzle, a modifier and relative addressing (source).
#define D3DSP_PARAMETER_BIT 0x80000000u
#define D3DSP_REGNUM_MASK 0x000007FFu
#define D3DSP_REGTYPE_SHIFT 28
#define D3DSP_REGTYPE_MASK 0x70000000u
#define D3DSP_WRITEMASK_0 0x00010000u
#define D3DSP_WRITEMASK_1 0x00020000u
#define D3DSP_WRITEMASK_2 0x00040000u
#define D3DSP_WRITEMASK_3 0x00080000u
#define D3DSP_WRITEMASK_ALL 0x000F0000u
#define D3DSP_DSTMOD_SHIFT 20
#define D3DSP_DSTMOD_MASK 0x00F00000u
#define D3DSPDM_SATURATE (1u << D3DSP_DSTMOD_SHIFT)
#define D3DVS_SWIZZLE_SHIFT 16
#define D3DVS_SWIZZLE_MASK 0x00FF0000u
#define D3DVS_NOSWIZZLE (0u << 16 | 1u << 18 | 2u << 20 | 3u << 22)
#define D3DSP_SRCMOD_SHIFT 24
#define D3DSP_SRCMOD_MASK 0x0F000000u
#define D3DSPSM_NONE 0u
#define D3DSPSM_NEG (1u << D3DSP_SRCMOD_SHIFT)
#define D3DVS_ADDRESSMODE_SHIFT 13
#define D3DVS_ADDRMODE_RELATIVE (1u << D3DVS_ADDRESSMODE_SHIFT)

enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
  D3DSPR_TEMP = 0,
  D3DSPR_INPUT = 1,
  D3DSPR_CONST = 2,
  D3DSPR_ADDR = 3,
  D3DSPR_RASTOUT = 4,
  D3DSPR_ATTROUT = 5,
  D3DSPR_TEXCRDOUT = 6,
};

// Register numbers of the rasterizer outputs (D3DSPR_RASTOUT).
enum D3DVS_RASTOUT_OFFSETS : DWORD {
  D3DSRO_POSITION = 0,
  D3DSRO_FOG = 1,
  D3DSRO_POINT_SIZE = 2,
};

// Declaration: STREAM selects the stream the following REG and SKIP tokens read; CONST loads
// constant registers when the shader is set; END closes it.
#define D3DVSD_TOKEN_TESSELLATOR 3
#define D3DVSD_TOKEN_CONSTMEM 4
#define D3DVSD_TOKEN_EXT 5
#define D3DVSD_TOKENTYPEMASK 0xE0000000u
#define D3DVSD_STREAMNUMBERMASK 0x0000000Fu
#define D3DVSD_STREAMTESSSHIFT 28
#define D3DVSD_DATALOADTYPEMASK 0x10000000u
#define D3DVSD_DATATYPESHIFT 16
#define D3DVSD_DATATYPEMASK 0x000F0000u
#define D3DVSD_SKIPCOUNTSHIFT 16
#define D3DVSD_SKIPCOUNTMASK 0x000F0000u
#define D3DVSD_VERTEXREGMASK 0x0000001Fu
#define D3DVSD_CONSTCOUNTSHIFT 25
#define D3DVSD_CONSTCOUNTMASK 0x1E000000u
#define D3DVSD_CONSTADDRESSMASK 0x0000007Fu

#define D3DVSD_SKIP(dwords) \
  ((DWORD)((D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | 0x10000000u | ((dwords) << D3DVSD_SKIPCOUNTSHIFT)))
#define D3DVSD_CONST(address, count) \
  ((DWORD)((D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) | ((count) << D3DVSD_CONSTCOUNTSHIFT) | (address)))
