#include "editor/CRecordFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/crt/CrtFile.h"
#include "platform/win32/MessageBox.h"

namespace {

const char kMagic[] = "TYRFile#2";  // with its NUL: 10 bytes
constexpr int kMagicSize = sizeof(kMagic);
constexpr int kTrailerSize = 8;
constexpr int kRunEntrySize = 12;
constexpr int kMaxNodeNameSize = 255;
constexpr int kMaxTypeNameSize = 200;
constexpr int kMaxSizeFieldNameSize = 184;

int32_t decodeI32(const uint8_t* bytes) {
  uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

void encodeI32(int32_t value, uint8_t* bytes) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads little-endian values from memory; every read fails cleanly at the end of its range.
class ByteCursor {
 public:
  ByteCursor(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
      : m_bytes(bytes), m_position(begin), m_end(std::min(end, bytes.size())) {}

  size_t Position() const { return m_position; }
  size_t Remaining() const { return m_position < m_end ? m_end - m_position : 0; }

  bool ReadI32(int32_t* value) {
    if (Remaining() < 4) return false;
    *value = decodeI32(&m_bytes[m_position]);
    m_position += 4;
    return true;
  }
  bool ReadU8(uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = m_bytes[m_position++];
    return true;
  }
  // A stored name: `size` bytes ending in their NUL.
  bool ReadName(int64_t size, std::string* name) {
    if (size < 1 || static_cast<uint64_t>(size) > Remaining()) return false;
    const char* text = reinterpret_cast<const char*>(&m_bytes[m_position]);
    if (text[size - 1] != '\0') return false;
    *name = text;
    m_position += static_cast<size_t>(size);
    return true;
  }
  bool ReadSizedName(int maxSize, std::string* name) {
    int32_t size;
    return ReadI32(&size) && size <= maxSize && ReadName(size, name);
  }

 private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_position;
  size_t m_end;
};

// Bytes a record of the type takes in the file at least (variable fields with no data).
int64_t minStoredSize(const CRecordType& type) {
  int64_t size = 0;
  for (const CRecordField& field : type.GetFields()) size += field.size;
  return size;
}

bool isStorableName(const std::string& name, int maxSize) {
  return static_cast<int64_t>(name.size()) < maxSize;
}

}  // namespace

// The node tree and type table of a file being opened, parsed from the bytes between the root
// run table and the trailer. Anything that does not add up refuses the whole file.
class CRecordFile::Directory {
 public:
  Directory(CRecordFile& file, std::vector<uint8_t> bytes, int64_t fileSize, int64_t dataStart)
      : m_file(file), m_bytes(std::move(bytes)), m_fileSize(fileSize), m_dataStart(dataStart) {}

  bool Load() {
    size_t typeTable = static_cast<size_t>(m_file.m_typeTableOffset - m_file.m_rootRunsOffset);
    ByteCursor types(m_bytes, typeTable, m_bytes.size());
    ByteCursor tree(m_bytes, 0, typeTable);
    return ReadTypes(types) && ReadRuns(tree, &m_file.m_rootRuns) && ReadNodes(tree);
  }

 private:
  bool ReadTypes(ByteCursor& cursor) {
    int32_t count;
    if (!cursor.ReadI32(&count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
      TypeEntry entry{0, CRecordType()};
      if (!ReadType(cursor, &entry)) return false;
      m_minRecordSizes.emplace(entry.index, minStoredSize(entry.type));
      m_file.m_fileTypes.push_back(std::move(entry));
    }
    return true;
  }

  bool ReadType(ByteCursor& cursor, TypeEntry* entry) {
    std::string name;
    int32_t fieldCount;
    if (!cursor.ReadI32(&entry->index) || !cursor.ReadSizedName(kMaxTypeNameSize, &name) ||
        !cursor.ReadI32(&fieldCount) || fieldCount < 0)
      return false;
    entry->type = CRecordType(name.c_str());
    for (int32_t i = 0; i < fieldCount; ++i)
      if (!ReadField(cursor, &entry->type)) return false;
    return minStoredSize(entry->type) <= m_fileSize;
  }

  bool ReadField(ByteCursor& cursor, CRecordType* type) {
    int32_t kind, size;
    std::string name, sizeField;
    if (!cursor.ReadI32(&kind) || !cursor.ReadSizedName(kMaxTypeNameSize, &name) ||
        !cursor.ReadI32(&size))
      return false;
    if (kind == CRecordField::kFixed) {
      if (size < 0) return false;
      type->AddField(name.c_str(), size);
      return true;
    }
    if (!cursor.ReadSizedName(kMaxSizeFieldNameSize, &sizeField)) return false;
    type->AddVarField(name.c_str(), sizeField.c_str());
    return true;
  }

  bool ReadRuns(ByteCursor& cursor, CRecordRunTable* table) {
    int32_t count;
    if (!cursor.ReadI32(&count) || count < 0 || count > int64_t(cursor.Remaining() / kRunEntrySize))
      return false;
    int64_t claimed = 0;
    for (int32_t i = 0; i < count; ++i) {
      CRecordRun run;
      cursor.ReadI32(&run.typeIndex);
      cursor.ReadI32(&run.count);
      cursor.ReadI32(&run.offset);
      if (!IsPlausible(run, &claimed) || !table->Append(run)) return false;
    }
    return true;
  }

  // The records a run claims must fit in the record data, and the runs of one table together
  // may not claim more than it holds: a count read from a damaged file must not make a reader
  // allocate more than the file could fill.
  bool IsPlausible(const CRecordRun& run, int64_t* claimed) const {
    if (run.count < 0 || run.offset < m_dataStart) return false;
    int64_t bytes = int64_t(run.count) * std::max<int64_t>(MinRecordSize(run.typeIndex), 1);
    int64_t dataEnd = m_file.m_rootRunsOffset;
    *claimed += bytes;
    return run.offset + bytes <= dataEnd && *claimed <= dataEnd - m_dataStart;
  }

  int64_t MinRecordSize(int typeIndex) const {
    auto found = m_minRecordSizes.find(typeIndex);
    return found != m_minRecordSizes.end() ? found->second : 0;
  }

  // Node entries follow the root run table up to the type table. A word other than a node's
  // kind is stepped over.
  bool ReadNodes(ByteCursor& cursor) {
    while (cursor.Remaining() > 0) {
      int32_t kind;
      if (!cursor.ReadI32(&kind)) return false;
      if (kind == 1 && !ReadNode(cursor)) return false;
    }
    return true;
  }

  // Nodes are numbered in file order; a parent id names a node read before. Loops cannot form
  // that way, but a chain can run deeper than any real file.
  bool ReadNode(ByteCursor& cursor) {
    int32_t storedId, parentId;
    uint8_t nameSize;
    std::string name;
    if (!cursor.ReadI32(&storedId) || !cursor.ReadI32(&parentId) || !cursor.ReadU8(&nameSize) ||
        !cursor.ReadName(nameSize, &name))
      return false;
    CRecordNode* parent = nullptr;
    if (parentId != 0) {
      auto found = m_file.m_nodesById.find(parentId);
      if (found == m_file.m_nodesById.end() || Depth(found->second) >= kMaxDepth) return false;
      parent = found->second;
    }
    int runTableOffset = static_cast<int>(m_file.m_rootRunsOffset + int64_t(cursor.Position()));
    CRecordNode* node = m_file.AddNode(name.c_str(), parent, runTableOffset);
    return node && ReadRuns(cursor, &node->runs);
  }

  static int Depth(const CRecordNode* node) {
    int depth = 0;
    for (; node; node = node->parent) ++depth;
    return depth;
  }

  CRecordFile& m_file;
  std::vector<uint8_t> m_bytes;
  int64_t m_fileSize;
  int64_t m_dataStart;
  std::unordered_map<int, int64_t> m_minRecordSizes;  // by stored type index, first type wins
};

CRecordFile::CRecordFile() = default;

CRecordFile::~CRecordFile() { Close(); }

int CRecordFile::Open(const char* path, int flags) {
  if ((flags & kWrite) && (flags & kRead)) return 0;
  if (IsOpen()) Close();
  m_rootRuns.Clear();
  m_path = path ? path : "";
  m_flags = flags;
  if (flags & kWrite) {
    m_file = crt::fopen(m_path.c_str(), "wb");
    if (!m_file) {
      m_flags = -1;
      return 0;
    }
    m_lastWrittenRuns = nullptr;
    WriteMagic();
    return 1;
  }
  if (!(flags & kRead)) return 1;
  m_file = crt::fopen(m_path.c_str(), "rb");
  if (!m_file) {
    m_flags = -1;
    return 0;
  }
  bool loaded = false;
  if (CheckMagic()) {
    loaded = LoadDirectory();
    if (!loaded) ReportBadFormat();
  }
  m_flags = flags;
  m_current = nullptr;
  if (loaded) return 1;
  Clear();
  fclose(m_file);
  m_file = nullptr;
  m_flags = -1;
  return 0;
}

bool CRecordFile::LoadDirectory() {
  int64_t dataStart = (m_flags & kNoMagic) ? 0 : kMagicSize;
  uint8_t trailer[kTrailerSize];
  if (fseek(m_file, 0, SEEK_END) != 0) return false;
  int64_t size = ftell(m_file);
  if (size < dataStart + kTrailerSize || size > int64_t(INT_MAX) + kTrailerSize) return false;
  if (fseek(m_file, long(size - kTrailerSize), SEEK_SET) != 0 ||
      fread(trailer, 1, kTrailerSize, m_file) != kTrailerSize)
    return false;
  m_typeTableOffset = decodeI32(trailer);
  m_rootRunsOffset = decodeI32(trailer + 4);
  if (m_rootRunsOffset < dataStart || m_typeTableOffset < m_rootRunsOffset ||
      m_typeTableOffset > size - kTrailerSize)
    return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size - kTrailerSize - m_rootRunsOffset));
  if (fseek(m_file, long(m_rootRunsOffset), SEEK_SET) != 0 ||
      fread(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
    return false;
  m_flags = kLoading;
  m_dataEnd = m_rootRunsOffset;
  return Directory(*this, std::move(bytes), size, dataStart).Load();
}

void CRecordFile::Clear() {
  m_rootRuns.Clear();
  m_fileTypes.clear();
  m_nodes.clear();
  m_nodesById.clear();
  m_lastId = 0;
  m_current = nullptr;
}

void CRecordFile::ReportBadFormat() { MessageBox(nullptr, "This format not suport", "Error", MB_OK); }

int CRecordFile::Close() {
  if (!IsOpen()) return 0;
  if (m_flags & kWrite) WriteTail();
  fclose(m_file);
  m_file = nullptr;
  m_current = nullptr;
  m_flags = -1;
  return 1;
}

int CRecordFile::RegisterType(const CRecordType& type) {
  int index;
  if (FindType(m_registeredTypes, type.GetName().c_str(), &index)) return 0;
  if (!isStorableName(type.GetName(), kMaxTypeNameSize)) return 0;
  for (const CRecordField& field : type.GetFields())
    if (field.size < 0 || !isStorableName(field.name, kMaxTypeNameSize) ||
        !isStorableName(field.sizeFieldName, kMaxSizeFieldNameSize))
      return 0;
  m_registeredTypes.push_back(TypeEntry{static_cast<int>(m_registeredTypes.size()), type});
  return 1;
}

const CRecordType* CRecordFile::FindType(const TypeList& list, const char* name, int* index) {
  if (!name) return nullptr;
  for (const TypeEntry& entry : list) {
    if (entry.type.GetName() == name) {
      if (index) *index = entry.index;
      return &entry.type;
    }
  }
  return nullptr;
}

int CRecordFile::CheckMagic() {
  if (!IsOpen()) return 0;
  if (m_flags & kNoMagic) return 1;
  char magic[kMagicSize];
  bool same = fseek(m_file, 0, SEEK_SET) == 0 && fread(magic, 1, kMagicSize, m_file) == kMagicSize &&
              std::memcmp(magic, kMagic, kMagicSize) == 0;
  if (same) return 1;
  if (m_flags & kRead) ReportBadFormat();
  return 0;
}

int CRecordFile::WriteMagic() {
  if (!IsOpen() || (m_flags & kRead)) return 0;
  if (!(m_flags & kNoMagic)) WriteBytes(kMagic, kMagicSize);
  return 1;
}

// ---- Navigation ----

CRecordRunTable& CRecordFile::CurrentRuns() { return m_current ? m_current->runs : m_rootRuns; }

const CRecordFile::NodeList& CRecordFile::CurrentChildren() const {
  return m_current ? m_current->children : m_nodes;
}

int CRecordFile::ChangeDir(const char* name) {
  if (!IsOpen() || !name) return 0;
  if (std::strcmp(name, "..") == 0) {
    if (m_current) m_current = m_current->parent;
    return 1;
  }
  if (std::strcmp(name, ":") == 0) {
    m_current = nullptr;
    return 1;
  }
  for (const auto& child : CurrentChildren()) {
    if (child->name == name) {
      m_current = child.get();
      return 1;
    }
  }
  return 0;
}

int CRecordFile::SetPath(const char* path) {
  if (!path) return 0;
  CRecordNode* remembered = m_current;
  const char* rest = path;
  bool ok = true;
  if (*rest == ':') {
    ok = ChangeDir(":");
    ++rest;
  }
  while (ok && *rest) {
    const char* end = std::strchr(rest, ':');
    if (!end) end = rest + std::strlen(rest);
    if (end > rest) ok = ChangeDir(std::string(rest, end).c_str());
    rest = *end ? end + 1 : end;
  }
  if (!ok) m_current = remembered;
  return ok ? 1 : 0;
}

void CRecordFile::ForEachChild(ChildCallback callback, void* user) const {
  for (const auto& child : CurrentChildren()) callback(child->name.c_str(), user);
}

CRecordNode* CRecordFile::AddNode(const char* name, CRecordNode* parent, int runTableOffset) {
  if (!IsOpen() || (m_flags & kRead) || !name) return nullptr;
  if (std::strlen(name) >= kMaxNodeNameSize) return nullptr;
  auto node = std::make_unique<CRecordNode>();
  node->name = name;
  node->id = ++m_lastId;
  node->parent = parent;
  node->runTableOffset = runTableOffset;
  CRecordNode* added = node.get();
  (parent ? parent->children : m_nodes).push_back(std::move(node));
  m_nodesById[added->id] = added;
  return added;
}

CRecordNode* CRecordFile::FindNodeById(CRecordNode* start, int id) const {
  for (const auto& child : start ? start->children : m_nodes) {
    if (child->id == id) return child.get();
    if (CRecordNode* found = FindNodeById(child.get(), id)) return found;
  }
  return nullptr;
}

// ---- Reading records ----

int CRecordFile::ReadRecords(const char* typeName, void* buffer, int max) {
  if (!IsOpen() || !(m_flags & kRead) || (m_flags & kNoMagic)) return 0;
  int registeredIndex, fileIndex;
  const CRecordType* type = FindType(m_registeredTypes, typeName, &registeredIndex);
  const CRecordType* fileType = FindType(m_fileTypes, typeName, &fileIndex);
  if (!type || !fileType) return 0;
  const std::vector<CRecordRun>& runs = CurrentRuns().GetRuns();
  if (!buffer || max <= 0) {
    int64_t count = 0;
    for (const CRecordRun& run : runs)
      if (run.typeIndex == fileIndex) count += run.count;
    return static_cast<int>(std::min<int64_t>(count, INT_MAX));
  }
  auto* records = static_cast<uint8_t*>(buffer);
  const int64_t stride = type->GetRecordSize();
  // Where the file's layout begins like the program's, a record is one read.
  const int64_t wholeSize = IsWholeRecordPrefix(*fileType, *type) ? minStoredSize(*fileType) : -1;
  int read = 0;
  for (const CRecordRun& run : runs) {
    if (read >= max) break;
    if (run.typeIndex != fileIndex || !SeekData(run.offset)) continue;
    int wanted = std::min(run.count, max - read);
    for (int i = 0; i < wanted; ++i, ++read) {
      uint8_t* record = records + read * stride;
      bool ok = wholeSize >= 0 ? ReadBytes(record, wholeSize) : ReadRecord(*fileType, *type, record);
      if (!ok) return read;
    }
  }
  return read;
}

bool CRecordFile::IsWholeRecordPrefix(const CRecordType& fileType, const CRecordType& type) {
  const auto& stored = fileType.GetFields();
  const auto& wanted = type.GetFields();
  if (stored.size() > wanted.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].kind != CRecordField::kFixed || wanted[i].kind != CRecordField::kFixed ||
        stored[i].name != wanted[i].name || stored[i].size != wanted[i].size)
      return false;
  }
  return true;
}

// One record in the file's layout, fields matched to the program's by name and kind. On a read
// failure the blocks this record received are freed again, so the record holds no pointer the
// caller would not know to free.
bool CRecordFile::ReadRecord(const CRecordType& fileType, const CRecordType& type, uint8_t* record) {
  std::vector<int> blocks;  // offsets of variable fields filled so far
  for (const CRecordField& field : fileType.GetFields()) {
    const CRecordField* target = nullptr;
    int offset = type.FindField(field.name.c_str(), &target);
    if (target && target->kind != field.kind) target = nullptr;
    bool isBlock = target && field.kind == CRecordField::kVariable;
    if (isBlock && std::find(blocks.begin(), blocks.end(), offset) != blocks.end()) {
      void* earlier;
      std::memcpy(&earlier, record + offset, sizeof earlier);
      std::free(earlier);
    } else if (isBlock) {
      blocks.push_back(offset);
    }
    if (!ReadField(field, target, target ? record + offset : nullptr)) {
      for (int filled : blocks) {
        void* block;
        std::memcpy(&block, record + filled, sizeof block);
        std::free(block);
        std::memset(record + filled, 0, sizeof block);
      }
      return false;
    }
  }
  return true;
}

bool CRecordFile::ReadField(const CRecordField& field, const CRecordField* target,
                            uint8_t* destination) {
  if (field.kind == CRecordField::kFixed) {
    int64_t copied = target ? std::min(field.size, target->size) : 0;
    return ReadBytes(destination, copied) && SkipBytes(field.size - copied);
  }
  int32_t size;
  if (!ReadDataSize(&size)) return false;
  if (!target) return SkipBytes(size);
  // One NUL past the data, so text from a damaged file still ends inside its block.
  auto* block = size > 0 ? static_cast<char*>(std::malloc(size_t(size) + 1)) : nullptr;
  if (block) block[size] = '\0';
  bool read = ReadBytes(block, size);
  if (!read) {
    std::free(block);
    block = nullptr;
  }
  std::memcpy(destination, &block, sizeof block);
  return read;
}

bool CRecordFile::ReadDataSize(int32_t* size) {
  uint8_t bytes[4];
  if (!ReadBytes(bytes, 4)) return false;
  *size = decodeI32(bytes);
  return *size >= 0 && *size <= m_dataEnd - m_position;
}

bool CRecordFile::ReadBytes(void* data, int64_t size) {
  if (size == 0) return true;
  if (size < 0 || size > m_dataEnd - m_position) return false;
  if (fread(data, 1, size_t(size), m_file) != size_t(size)) return false;
  m_position += size;
  return true;
}

bool CRecordFile::SkipBytes(int64_t size) {
  if (size == 0) return true;
  if (size < 0 || size > m_dataEnd - m_position) return false;
  if (fseek(m_file, long(size), SEEK_CUR) != 0) return false;
  m_position += size;
  return true;
}

bool CRecordFile::SeekData(int64_t offset) {
  if (offset < 0 || offset > m_dataEnd || fseek(m_file, long(offset), SEEK_SET) != 0) return false;
  m_position = offset;
  return true;
}

// ---- Writing ----

int CRecordFile::WriteRecords(const char* typeName, const void* buffer, int count) {
  if (!IsOpen() || !(m_flags & kWrite) || !buffer || count <= 0) return 0;
  int index;
  const CRecordType* type = FindType(m_registeredTypes, typeName, &index);
  if (!type) return 0;
  for (const CRecordField& field : type->GetFields()) {
    const CRecordField* sizeField = nullptr;
    if (field.kind == CRecordField::kVariable &&
        (type->FindField(field.sizeFieldName.c_str(), &sizeField) < 0 ||
         sizeField->kind != CRecordField::kFixed || sizeField->size != 4))
      return 0;
  }
  CRecordRunTable& runs = CurrentRuns();
  fseek(m_file, 0, SEEK_END);
  int64_t offset = ftell(m_file);
  bool follows = m_lastWrittenRuns == &runs && m_lastWrittenEnd == offset;
  if (!runs.Empty() && runs.GetRuns().back().typeIndex == index && !follows) return 0;
  auto* records = static_cast<const uint8_t*>(buffer);
  const int64_t stride = type->GetRecordSize();
  for (int i = 0; i < count; ++i)
    if (!WriteRecord(*type, records + i * stride)) return 0;
  int64_t end = ftell(m_file);
  if (end > INT_MAX || !runs.Append(CRecordRun{static_cast<int>(offset), count, index})) return 0;
  m_lastWrittenRuns = &runs;
  m_lastWrittenEnd = end;
  return count;
}

bool CRecordFile::WriteRecord(const CRecordType& type, const uint8_t* record) {
  int offset = 0;
  for (const CRecordField& field : type.GetFields()) {
    if (field.kind == CRecordField::kFixed) {
      WriteBytes(record + offset, size_t(field.size));
    } else {
      const void* data;
      int32_t size;
      std::memcpy(&data, record + offset, sizeof data);
      std::memcpy(&size, record + type.FindField(field.sizeFieldName.c_str(), nullptr), 4);
      if (size < 0) return false;
      if (!data) size = 0;
      WriteI32(size);
      WriteBytes(data, size_t(size));
    }
    offset += field.BufferSize();
  }
  return true;
}

// Node ids are written as the nodes' positions in the order they are written, which is how a
// reader numbers them, so parent ids resolve whatever order the nodes were added in.
void CRecordFile::WriteTail() {
  fseek(m_file, 0, SEEK_END);
  m_rootRunsOffset = ftell(m_file);
  WriteRuns(m_rootRuns);
  int nextId = 1;
  for (const auto& node : m_nodes) WriteNode(*node, 0, &nextId);
  m_typeTableOffset = ftell(m_file);
  WriteTypes();
  WriteI32(static_cast<int32_t>(m_typeTableOffset));
  WriteI32(static_cast<int32_t>(m_rootRunsOffset));
}

void CRecordFile::WriteNode(CRecordNode& node, int parentId, int* nextId) {
  int id = (*nextId)++;
  WriteI32(node.kind);
  WriteI32(id);
  WriteI32(parentId);
  uint8_t nameSize = static_cast<uint8_t>(node.name.size() + 1);
  WriteBytes(&nameSize, 1);
  WriteBytes(node.name.c_str(), nameSize);
  node.runTableOffset = static_cast<int>(ftell(m_file));
  WriteRuns(node.runs);
  for (const auto& child : node.children) WriteNode(*child, id, nextId);
}

void CRecordFile::WriteRuns(const CRecordRunTable& runs) {
  WriteI32(static_cast<int32_t>(runs.GetRuns().size()));
  for (const CRecordRun& run : runs.GetRuns()) {
    WriteI32(run.typeIndex);
    WriteI32(run.count);
    WriteI32(run.offset);
  }
}

void CRecordFile::WriteTypes() {
  WriteI32(static_cast<int32_t>(m_registeredTypes.size()));
  for (const TypeEntry& entry : m_registeredTypes) {
    WriteI32(entry.index);
    WriteName(entry.type.GetName());
    WriteI32(static_cast<int32_t>(entry.type.GetFields().size()));
    for (const CRecordField& field : entry.type.GetFields()) {
      WriteI32(field.kind);
      WriteName(field.name);
      WriteI32(field.size);
      if (field.kind == CRecordField::kVariable) WriteName(field.sizeFieldName);
    }
  }
}

void CRecordFile::WriteName(const std::string& name) {
  WriteI32(static_cast<int32_t>(name.size() + 1));
  WriteBytes(name.c_str(), name.size() + 1);
}

void CRecordFile::WriteI32(int32_t value) {
  uint8_t bytes[4];
  encodeI32(value, bytes);
  WriteBytes(bytes, 4);
}

void CRecordFile::WriteBytes(const void* data, size_t size) {
  if (size > 0) fwrite(data, 1, size, m_file);
}
