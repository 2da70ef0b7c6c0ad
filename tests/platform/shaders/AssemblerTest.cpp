// D3DXAssembleShader against hand-written Direct3D tokens, and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <d3dx8shader.h>

namespace {

// The high word 0xFFFE marks a vertex shader and the low word holds the version, major byte first:
// 0x0101 is 1.1 and 0x0100 is 1.0.
constexpr uint32_t kVs11 = 0xFFFE0101;
constexpr uint32_t kVs10 = 0xFFFE0100;
constexpr uint32_t kEnd = 0x0000FFFF;

// The result of one assembly as plain copies, so that a test can look at it after the buffers are
// released. hr starts as a failure, and hadShaderBuffer records whether the code pointer came back
// non-null.
struct Assembled {
  HRESULT hr = E_FAIL;
  std::vector<uint32_t> tokens;
  std::vector<uint32_t> constants;
  std::string error;
  bool hadShaderBuffer = false;
};

std::vector<uint32_t> Words(ID3DXBuffer* buffer) {
  std::vector<uint32_t> words(buffer->GetBufferSize() / 4);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!words.empty()) std::memcpy(words.data(), buffer->GetBufferPointer(), words.size() * 4);
  return words;
}

// Runs the assembler on the text without its terminating NUL, copies whatever buffers come back
// and releases them. An empty string still passes a non-null pointer with length 0, so it tests
// bad source and not a bad call.
Assembled Assemble(const std::string& source) {
  Assembled out;
  LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1);  // must be overwritten
  LPD3DXBUFFER constants = nullptr;
  LPD3DXBUFFER errors = nullptr;
  out.hr = D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()), 0, &constants, &code, &errors);
  out.hadShaderBuffer = code != nullptr;
  if (code) {
    out.tokens = Words(code);
    // The caller gets the only reference to the code, so a single release must bring the count to
    // zero.
    EXPECT_EQ(code->Release(), 0u);
  }
  if (constants) {
    out.constants = Words(constants);
    constants->Release();
  }
  if (errors) {
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    // strnlen keeps the read inside the buffer whether or not the message ends with a NUL.
    out.error.assign(text, strnlen(text, errors->GetBufferSize()));
    errors->Release();
  }
  return out;
}

// One instruction and its encoding. The loop that uses it adds the version and end tokens, so they
// are left out here.
struct TokenCase {
  const char* source;  // one line after "vs.1.1"
  std::vector<uint32_t> expected;  // tokens between the version and the end token
};

// Each case is a shader of its own, so nothing carries over from one to the next. Matrix macros
// are expected as one instruction with one matrix operand, not spelled out as rows of dot
// products. Most cases never write oPos, and the assembler must accept them all the same.
TEST(D3DXAssembleShader, EncodesEveryInstructionAndMacro) {
  // In a register token the low bits are the register number. A destination has its write mask in
  // bits 16 to 19, so .xy is 3 in 0x80030001. A source has its swizzle there, two bits a
  // component: plain .xyzw is E4, .yzxw is 1 + 2*4 + 0*16 + 3*64 = 0xC9, and a short .xy repeats
  // its last letter to give 0x54. Bit 24 negates, as in 0x81E40002, and 0x2000 marks addressing
  // through a0.x, as in 0xA0E42005.
  const TokenCase cases[] = {
      {"nop", {0x00000000}},
      {"mov r0, v0", {0x00000001, 0x800F0000, 0x90E40000}},
      {"add r1.xy, r2, c4", {0x00000002, 0x80030001, 0x80E40002, 0xA0E40004}},
      {"sub r1, -r2, c4.x", {0x00000003, 0x800F0001, 0x81E40002, 0xA0000004}},
      {"mad oPos, v0, c1, r3", {0x00000004, 0xC00F0000, 0x90E40000, 0xA0E40001, 0x80E40003}},
      {"mul r11.w, r0.yzxw, v15", {0x00000005, 0x8008000B, 0x80C90000, 0x90E4000F}},
      {"rcp r0.x, r1.w", {0x00000006, 0x80010000, 0x80FF0001}},
      {"rsq r0, v3.x", {0x00000007, 0x800F0000, 0x90000003}},
      {"dp3 r0.x, v3, c[a0.x + 5]", {0x00000008, 0x80010000, 0x90E40003, 0xA0E42005}},
      {"dp4 oFog.x, r0, c95", {0x00000009, 0xC0010001, 0x80E40000, 0xA0E4005F}},
      {"min oD0, r0, c1.xy", {0x0000000A, 0xD00F0000, 0x80E40000, 0xA0540001}},
      {"max oD1.xyz, r0, -c1", {0x0000000B, 0xD0070001, 0x80E40000, 0xA1E40001}},
      {"slt r2, r0, r1", {0x0000000C, 0x800F0002, 0x80E40000, 0x80E40001}},
      {"sge r2, r0, r1", {0x0000000D, 0x800F0002, 0x80E40000, 0x80E40001}},
      {"exp r0, r1.y", {0x0000000E, 0x800F0000, 0x80550001}},
      {"log r0, r1.z", {0x0000000F, 0x800F0000, 0x80AA0001}},
      {"lit r0, r1", {0x00000010, 0x800F0000, 0x80E40001}},
      {"dst r0, r1, r2", {0x00000011, 0x800F0000, 0x80E40001, 0x80E40002}},
      {"frc r0.xy, r1", {0x00000013, 0x80030000, 0x80E40001}},
      {"m4x4 oPos, v0, c4", {0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40004}},
      {"m4x3 r0.xyz, v0, c[a0.x + 8]", {0x00000015, 0x80070000, 0x90E40000, 0xA0E42008}},
      {"m3x4 r0, v3, c0", {0x00000016, 0x800F0000, 0x90E40003, 0xA0E40000}},
      {"m3x3 oT7.xyz, v3, c10", {0x00000017, 0xE0070007, 0x90E40003, 0xA0E4000A}},
      {"m3x2 oT0.xy, r4, c92", {0x00000018, 0xE0030000, 0x80E40004, 0xA0E4005C}},
      {"expp r0, v0.w", {0x0000004E, 0x800F0000, 0x90FF0000}},
      {"logp r0, v0.x", {0x0000004F, 0x800F0000, 0x90000000}},
      {"mov a0.x, r0.x", {0x00000001, 0xB0010000, 0x80000000}},
      {"mov oPts.x, c[a0.x]", {0x00000001, 0xC0010002, 0xA0E42000}},
      {"mov oT3.xw, c[2 + a0.x].wzyx", {0x00000001, 0xE0090003, 0xA01B2002}},
      {"def c20, 1.0, -0.5, 0.041, -1e-3", {0x00000051, 0xA00F0014, 0x3F800000, 0xBF000000, 0x3D27EF9E, 0xBA83126F}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    Assembled a = Assemble(std::string("vs.1.1\n") + c.source + "\n");
    // The error text is printed on failure. ASSERT_EQ leaves the test here, so the cases after a
    // rejected one are not run.
    ASSERT_EQ(a.hr, S_OK) << a.error;
    std::vector<uint32_t> expected = {kVs11};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.push_back(kEnd);
    EXPECT_EQ(a.tokens, expected);
  }
}

// The block comment closes in the middle of a line, and the instruction behind it must still be
// read.
TEST(D3DXAssembleShader, ReadsCommentsCaseAndVersionOne) {
  Assembled a = Assemble(
      "; a comment line\n"
      "// another\n"
      "  VS.1.0   ; version\n"
      "/* a block\n"
      "   comment */ MOV oPos, V0 // trailing\n"
      "Mov OD0, C[ 3 ]\n");
  ASSERT_EQ(a.hr, S_OK) << a.error;
  // C[ 3 ] has no a0.x in it, so it encodes as plain c3, 0xA0E40003, without the relative bit.
  EXPECT_EQ(a.tokens, (std::vector<uint32_t>{kVs10, 0x00000001, 0xC00F0000, 0x90E40000, 0x00000001, 0xD00F0000,
                                             0xA0E40003, kEnd}));
  // Without a def there is nothing to return; a null buffer and an empty one both pass, since
  // Assemble leaves the vector empty either way.
  EXPECT_TRUE(a.constants.empty());

  // Sources written on Windows end their lines with CR LF and indent with tabs.
  Assembled windows = Assemble("vs.1.1\r\n\tmov\toPos,\tv0\r\n\tmov oD0, c3 ; colour\r\n");
  ASSERT_EQ(windows.hr, S_OK) << windows.error;
  // Eight tokens are the version, two movs of three tokens each, and the end.
  EXPECT_EQ(windows.tokens.size(), 8u);
}

TEST(D3DXAssembleShader, ReturnsDefsAsDeclarationConstants) {
  Assembled a = Assemble("vs.1.1\ndef c7, 1, 2, 3, 4\nmov oPos, c7\n");
  ASSERT_EQ(a.hr, S_OK) << a.error;
  // The first word is a vertex declaration token that loads constants: the count field, from bit
  // 25 up, says one register and the low bits say c7. The four values follow as the bits of 1.0,
  // 2.0, 3.0 and 4.0, though the source wrote them as integers.
  EXPECT_EQ(a.constants, (std::vector<uint32_t>{0x82000007, 0x3F800000, 0x40000000, 0x40400000, 0x40800000}));
}

TEST(D3DXAssembleShader, SourceEndsAtItsLengthOrAtNul) {
  std::string source = "vs.1.1\nmov oPos, v0\ngarbage here";
  LPD3DXBUFFER code = nullptr;
  // 20 is the 7 characters of the version line plus the 13 of the mov line, newlines included.
  ASSERT_EQ(D3DXAssembleShader(source.data(), 20, 0, nullptr, &code, nullptr), S_OK);  // stops before "garbage"
  ASSERT_NE(code, nullptr);
  // Version, mov, destination, source and end make five tokens of four bytes.
  EXPECT_EQ(code->GetBufferSize(), 4u * 5);
  code->Release();
  // The length is given because the string would otherwise stop at the embedded NUL. 25 is the
  // same 20 characters, the NUL and the four of "junk", which would be an error if it were read.
  std::string withNul("vs.1.1\nmov oPos, v0\n\0junk", 25);
  ASSERT_EQ(D3DXAssembleShader(withNul.data(), static_cast<UINT>(withNul.size()), 0, nullptr, &code, nullptr), S_OK);
  code->Release();
}

TEST(D3DXAssembleShader, RejectsBadSourceWithoutShaderBuffer) {
  // The limits here are one step past operands the encoding test accepts: r12 after r11, v16 after
  // v15, c96 after c95, oT8 after oT7. The m4x4 case fails on its implied rows, since c93 with
  // four rows reaches c96.
  const char* const cases[] = {
      "mov oPos, v0\n",                           // no version line
      "",                                          // nothing at all
      "vs.2.0\nmov oPos, v0\n",                    // another version
      "ps.1.1\nmov r0, v0\n",                      // a pixel shader
      "vs.1.1\nfoo r0, v0\n",                      // unknown instruction
      "vs.1.1\nmov r0, x0\n",                      // unknown register
      "vs.1.1\nmov r12, v0\n",                     // temporaries end at r11
      "vs.1.1\nmov r0, v16\n",                     // inputs end at v15
      "vs.1.1\nmov r0, c96\n",                     // constants end at c95
      "vs.1.1\nm4x4 oPos, v0, c93\n",              // matrix rows past c95
      "vs.1.1\nmov oT8, v0\n",                     // texture outputs end at oT7
      "vs.1.1\nmov oD2, v0\n",                     // colour outputs end at oD1
      "vs.1.1\nmov v0, r0\n",                      // inputs are read-only
      "vs.1.1\nmov c0, r0\n",                      // constants are read-only
      "vs.1.1\nmov r0, oPos\n",                    // outputs are write-only
      "vs.1.1\nmov r0.yx, v0\n",                   // mask out of order
      "vs.1.1\nmov r0, v0.xq\n",                   // bad swizzle
      "vs.1.1\nmov r0, v0.xyzwx\n",                // swizzle too long
      "vs.1.1\nadd r0, v0\n",                      // too few operands
      "vs.1.1\nmov r0, v0, v1\n",                  // too many operands
      "vs.1.1\nmov r0,\n",                         // missing operand
      "vs.1.1\nadd r0, c0, c1\n",                  // two constant registers
      "vs.1.1\nadd r0, v0, v1\n",                  // two input registers
      "vs.1.0\nmov a0.x, r0\n",                    // no address register in vs.1.0
      "vs.1.0\nmov r0, c[a0.x + 1]\n",             // no relative addressing in vs.1.0
      "vs.1.1\nmov a0, r0\n",                      // a0 takes only .x
      "vs.1.1\nadd a0.x, r0, r1\n",                // a0 only through mov
      "vs.1.1\nmov r0, r1[a0.x]\n",                // relative only on constants
      "vs.1.1\nmov r0, c[a0.y + 1]\n",             // only a0.x addresses
      "vs.1.1\nmov r0, c[a0 + 1]\n",               // ... named as a0.x
      "vs.1.1\nmov r0, c[a0.x + a0.x]\n",          // once
      "vs.1.1\nfrc r0, r1\n",                      // frc writes .x, .y or .xy
      "vs.1.1\ndef c0, 1, 2, 3\n",                 // def takes four numbers
      "vs.1.1\ndef c0, 1, 2, 3, x\n",              // not a number
      "vs.1.1\ndef r0, 1, 2, 3, 4\n",              // def needs a constant
      "vs.1.1\nmov r0, c99999999\n",               // index far out of range
      "vs.1.1\nvs.1.1\n",                          // version twice
  };
  for (const char* source : cases) {
    SCOPED_TRACE(source);
    Assembled a = Assemble(source);
    EXPECT_EQ(a.hr, D3DXERR_INVALIDDATA);
    // Assemble starts the code pointer at a non-null value, so this holds only if the failing call
    // cleared it.
    EXPECT_FALSE(a.hadShaderBuffer);
    EXPECT_NE(a.error.find("error"), std::string::npos);
    // The message must be a single line, with no newline at its end either.
    EXPECT_EQ(a.error.find('\n'), std::string::npos);
  }
}

TEST(D3DXAssembleShader, ErrorNamesTheLine) {
  Assembled a = Assemble("vs.1.1\n; fine\nmov oPos, v0\n\nmul r0, v0, q3\n");
  EXPECT_EQ(a.hr, D3DXERR_INVALIDDATA);
  EXPECT_NE(a.error.find("(line 5)"), std::string::npos) << a.error;
}

TEST(D3DXAssembleShader, CountsInstructionSlots) {
  std::string fits = "vs.1.1\n", over = "vs.1.1\n";
  for (int i = 0; i < 32; ++i) fits += "m4x4 r0, v0, c0\n";  // 32 x 4 = 128 slots
  // One more mov makes 129 slots, one past the limit. The count goes by slots and not by
  // instructions, as there are just 33 of those.
  over = fits + "mov oPos, r0\n";
  EXPECT_EQ(Assemble(fits).hr, S_OK);
  EXPECT_EQ(Assemble(over).hr, D3DXERR_INVALIDDATA);
}

TEST(D3DXAssembleShader, NullArgumentsAreInvalidCalls) {
  LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 10, 0, nullptr, &code, nullptr), D3DERR_INVALIDCALL);
  // The output is cleared even when the call is refused for its null source.
  EXPECT_EQ(code, nullptr);
  const char source[] = "vs.1.1\nmov oPos, v0\n";
  // With a good source, the null code pointer alone makes the call invalid. The size leaves out
  // the array's closing NUL.
  EXPECT_EQ(D3DXAssembleShader(source, sizeof source - 1, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(D3DXAssembleShader, BufferCountsReferences) {
  const char source[] = "vs.1.1\nmov oPos, v0\n";
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXAssembleShader(source, sizeof source - 1, 0, nullptr, &code, nullptr), S_OK);
  // The buffer arrives with one reference, so AddRef reports two. After the first Release one is
  // left and the contents must still be readable; the last Release ends its life.
  EXPECT_EQ(code->AddRef(), 2u);
  EXPECT_EQ(code->Release(), 1u);
  EXPECT_EQ(static_cast<uint32_t*>(code->GetBufferPointer())[0], kVs11);
  EXPECT_EQ(code->Release(), 0u);
}

}  // namespace
