/*
 * Pulls shader sources and pictures out of the scene archive into malloc'ed buffers, turns them
 * into shader handles or texture slots, and frees each buffer before returning.
 */
#include "SceneResources.h"

#include <cstdio>
#include <cstdlib>

#include <d3dx8shader.h>

#include "SceneArchive.h"
#include "TextureManager.h"

namespace {

constexpr char kTextureFolder[] = "Texture\\";

}  // namespace

DWORD CreateSceneShader(IDirect3DDevice8* device, const char* entry, const DWORD* declaration) {
  uint8_t* source = nullptr;
  uint32_t size = 0;
  if (device == nullptr || ExtractSceneFile(entry, &source, &size) != 1) return 0;
  ID3DXBuffer* code = nullptr;
  const HRESULT assembled = D3DXAssembleShader(source, size, 0, nullptr, &code, nullptr);
  // Freed ahead of the check, so a source that fails to assemble is not leaked.
  std::free(source);
  if (FAILED(assembled) || code == nullptr) return 0;
  DWORD handle = 0;
  if (FAILED(device->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()), &handle, 0)))
    handle = 0;
  code->Release();
  return handle;
}

TextureSlot LoadSceneTexture(const char* name) {
  char entry[2 * kTextureNameSize];
  // "grass5.tga" becomes "Texture\grass5.tga"; snprintf cuts a path too long for the buffer but
  // still terminates it.
  std::snprintf(entry, sizeof entry, "%s%s", kTextureFolder, name);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (ExtractSceneFile(entry, &data, &size) != 1) return TextureSlot{};
  const TextureSlot slot = g_textureManager.LoadFromMemory(data, size, name, kTextureFolder, 0);
  std::free(data);
  return slot;
}
