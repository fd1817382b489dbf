#include "render/CTexture.h"

#include <cstdio>

#include "core/StreamFile.h"
#include "platform/crt/CrtFile.h"

namespace {
// Reads a whole loose file; false, leaving `data` empty, when any step fails or it is empty.
bool readLooseFile(FILE* file, std::vector<unsigned char>& data) {
  bool read = std::fseek(file, 0, SEEK_END) == 0;
  long length = read ? std::ftell(file) : -1;
  if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    data.resize(static_cast<size_t>(length));
    read = std::fread(data.data(), 1, data.size(), file) == data.size();
  } else {
    read = false;
  }
  if (!read) data.clear();
  return read;
}
}  // namespace

CTexture::CTexture(const std::string& directory, const std::string& name, int32_t mipLevels)
    : m_directory(directory), m_name(name), m_mipLevels(mipLevels) {
  LoadFileData();
}

bool CTexture::LoadFileData() {
  m_data.clear();
  std::string base = m_directory + m_name;
  for (const char* extension : {".dds", ".tga", ".bmp", ".png", ".jpg", ".dib"}) {
    std::string path = base + extension;
    if (FILE* file = crt::fopen(path.c_str(), "rb")) {
      bool read = readLooseFile(file, m_data);
      std::fclose(file);
      if (read) return true;
      continue;
    }
    StreamFile member;
    int size = 0;
    if (ArchiveLookup(path.c_str(), &member, &size) && size > 0) {
      m_data.assign(member.data, member.data + size);
      delete[] member.data;
      return true;
    }
    delete[] member.data;
  }
  return false;
}

bool CTexture::Bind(IDirect3DDevice8*, DWORD) { return false; }
