// Direct3D 8 shader and declaration token values, for the vs.1.x assembler and translator.
//
// These are the public Direct3D 8 constants. They are kept here, private to the shader code,
// until the device's public d3d8types.h carries them; nothing outside the shader code includes
// this file.
#pragma once

#include <cstdint>

// Instruction opcodes (low 16 bits of an instruction token).
enum : uint32_t {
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
  D3DSIO_LRP = 18,
  D3DSIO_FRC = 19,
  D3DSIO_M4x4 = 20,
  D3DSIO_M4x3 = 21,
  D3DSIO_M3x4 = 22,
  D3DSIO_M3x3 = 23,
  D3DSIO_M3x2 = 24,
  D3DSIO_EXPP = 78,
  D3DSIO_LOGP = 79,
  D3DSIO_DEF = 81,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};

#define D3DSI_OPCODE_MASK 0x0000FFFFu
#define D3DSI_COMMENTSIZE_SHIFT 16
#define D3DSI_COMMENTSIZE_MASK 0x7FFF0000u

// Parameter tokens: bit 31 always set, register type in bits 28..30, number in the low bits.
#define D3DSP_REGNUM_MASK 0x00001FFFu
#define D3DSP_REGTYPE_SHIFT 28
#define D3DSP_REGTYPE_MASK 0x70000000u

enum : uint32_t {
  D3DSPR_TEMP = 0,
  D3DSPR_INPUT = 1,
  D3DSPR_CONST = 2,
  D3DSPR_ADDR = 3,
  D3DSPR_RASTOUT = 4,
  D3DSPR_ATTROUT = 5,
  D3DSPR_TEXCRDOUT = 6,
};

// Register numbers of the D3DSPR_RASTOUT registers.
enum : uint32_t {
  D3DSRO_POSITION = 0,
  D3DSRO_FOG = 1,
  D3DSRO_POINT_SIZE = 2,
};

// Destination parameters.
#define D3DSP_WRITEMASK_0 0x00010000u
#define D3DSP_WRITEMASK_1 0x00020000u
#define D3DSP_WRITEMASK_2 0x00040000u
#define D3DSP_WRITEMASK_3 0x00080000u
#define D3DSP_WRITEMASK_ALL 0x000F0000u
#define D3DSP_DSTMOD_SHIFT 20
#define D3DSP_DSTMOD_MASK 0x00F00000u
#define D3DSP_DSTSHIFT_SHIFT 24
#define D3DSP_DSTSHIFT_MASK 0x0F000000u

// Source parameters: swizzle in bits 16..23 (two bits per output component), modifier in 24..27.
#define D3DVS_SWIZZLE_SHIFT 16
#define D3DVS_SWIZZLE_MASK 0x00FF0000u
#define D3DVS_NOSWIZZLE (0xE4u << D3DVS_SWIZZLE_SHIFT)
#define D3DSP_SRCMOD_SHIFT 24
#define D3DSP_SRCMOD_MASK 0x0F000000u
#define D3DSPSM_NONE 0x00000000u
#define D3DSPSM_NEG 0x01000000u

// vs.1.1 relative constant addressing: c[a0.x + n], n in the register number field.
#define D3DVS_ADDRESSMODE_SHIFT 13
#define D3DVS_ADDRESSMODE_MASK (1u << D3DVS_ADDRESSMODE_SHIFT)
#define D3DVS_ADDRMODE_ABSOLUTE 0u
#define D3DVS_ADDRMODE_RELATIVE (1u << D3DVS_ADDRESSMODE_SHIFT)

// Version and end tokens.
#define D3DVS_VERSION(major, minor) (0xFFFE0000u | ((major) << 8) | (minor))
#define D3DPS_VERSION(major, minor) (0xFFFF0000u | ((major) << 8) | (minor))
#define D3DSHADER_VERSION_MAJOR(version) (((version) >> 8) & 0xFFu)
#define D3DSHADER_VERSION_MINOR(version) (((version) >> 0) & 0xFFu)
#define D3DVS_END() 0x0000FFFFu
#define D3DPS_END() 0x0000FFFFu

// Vertex declaration tokens (the first argument of CreateVertexShader).
enum : uint32_t {
  D3DVSD_TOKEN_NOP = 0,
  D3DVSD_TOKEN_STREAM = 1,
  D3DVSD_TOKEN_STREAMDATA = 2,
  D3DVSD_TOKEN_TESSELLATOR = 3,
  D3DVSD_TOKEN_CONSTMEM = 4,
  D3DVSD_TOKEN_EXT = 5,
  D3DVSD_TOKEN_END = 7,
};
#define D3DVSD_TOKENTYPESHIFT 29
#define D3DVSD_TOKENTYPEMASK (7u << D3DVSD_TOKENTYPESHIFT)
#define D3DVSD_STREAMNUMBERSHIFT 0
#define D3DVSD_STREAMNUMBERMASK (0xFu << D3DVSD_STREAMNUMBERSHIFT)
#define D3DVSD_DATALOADTYPESHIFT 28
#define D3DVSD_DATALOADTYPEMASK (0x1u << D3DVSD_DATALOADTYPESHIFT)
#define D3DVSD_DATATYPESHIFT 16
#define D3DVSD_DATATYPEMASK (0xFu << D3DVSD_DATATYPESHIFT)
#define D3DVSD_SKIPCOUNTSHIFT 16
#define D3DVSD_SKIPCOUNTMASK (0xFu << D3DVSD_SKIPCOUNTSHIFT)
#define D3DVSD_VERTEXREGSHIFT 0
#define D3DVSD_VERTEXREGMASK (0x1Fu << D3DVSD_VERTEXREGSHIFT)
#define D3DVSD_CONSTCOUNTSHIFT 25
#define D3DVSD_CONSTCOUNTMASK (0xFu << D3DVSD_CONSTCOUNTSHIFT)
#define D3DVSD_CONSTADDRESSSHIFT 0
#define D3DVSD_CONSTADDRESSMASK (0x7Fu << D3DVSD_CONSTADDRESSSHIFT)

#define D3DVSD_MAKETOKENTYPE(type) ((uint32_t)(type) << D3DVSD_TOKENTYPESHIFT)
#define D3DVSD_STREAM(stream) (D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_STREAM) | (stream))
#define D3DVSD_REG(reg, type) \
  (D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_STREAMDATA) | ((uint32_t)(type) << D3DVSD_DATATYPESHIFT) | (reg))
#define D3DVSD_SKIP(count) \
  (D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_STREAMDATA) | 0x10000000u | ((uint32_t)(count) << D3DVSD_SKIPCOUNTSHIFT))
#define D3DVSD_CONST(address, count) \
  (D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_CONSTMEM) | ((uint32_t)(count) << D3DVSD_CONSTCOUNTSHIFT) | (address))
#define D3DVSD_NOP() 0x00000000u
#define D3DVSD_END() 0xFFFFFFFFu

enum : uint32_t {
  D3DVSDT_FLOAT1 = 0,
  D3DVSDT_FLOAT2 = 1,
  D3DVSDT_FLOAT3 = 2,
  D3DVSDT_FLOAT4 = 3,
  D3DVSDT_D3DCOLOR = 4,
  D3DVSDT_UBYTE4 = 5,
  D3DVSDT_SHORT2 = 6,
  D3DVSDT_SHORT4 = 7,
};
