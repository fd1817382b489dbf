#pragma once
// The hierarchical typed-record file ("TYRFile#2"): a tree of named nodes holding runs of
// records, and a table that describes every record type field by field. Readers register the
// types they know and get the fields the file has under the same names, so files written with
// an older or newer layout of a type still read.
//
// A reader: construct, Open(path, kRead), RegisterType for each type it knows, then
// ForEachChild / SetPath / ReadRecords as needed, Close.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/CRecordNode.h"
#include "editor/CRecordType.h"

class CRecordFile {
 public:
  enum Flags {
    kWrite = 1,
    kRead = 2,
    kNoMagic = 4,  // the magic is neither written nor checked, and record reads return 0
    kLoading = 8,  // while the node tree is read, so that nodes can be added
  };
  struct TypeEntry {
    int index;  // registration index, or the index stored in the file
    CRecordType type;
  };
  using TypeList = std::vector<TypeEntry>;
  using NodeList = std::vector<std::unique_ptr<CRecordNode>>;
  using ChildCallback = void (*)(const char* name, void* user);

  // No real file nests deeper; a deeper tree is taken for a damaged one.
  static constexpr int kMaxDepth = 64;

  CRecordFile();
  ~CRecordFile();
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // 1 on success, 0 on failure. Reading loads the node tree and the type table; a file that is
  // not of this format, or is damaged, is refused with a message box.
  int Open(const char* path, int flags);
  // Writes the tail first in write mode. 0 when no file is open.
  int Close();

  // 0 when a type of that name is registered already (the first one stays).
  int RegisterType(const CRecordType& type);

  // Reads up to max records of the registered type from the current node into buffer, one after
  // the other at the stride of the registered record size; returns the count read. With a null
  // buffer or max <= 0 returns the count the node holds. Variable fields receive blocks from
  // malloc (null for no data), with one NUL byte past the data, that the caller frees; fields
  // the file lacks keep what the caller put there.
  int ReadRecords(const char* typeName, void* buffer, int max);
  // Write mode: appends count records of the registered type to the current node. A variable
  // field's byte count is taken from its size field. 0 when nothing was written: unknown type,
  // or a run that could not be told apart from the node's last one on reading.
  int WriteRecords(const char* typeName, const void* buffer, int count);

  // Node names separated by ':'; a leading ':' starts at the top level, ".." goes up.
  // On a failing step the current node stays where it was and 0 is returned.
  int SetPath(const char* path);
  int ChangeDir(const char* name);
  void ForEachChild(ChildCallback callback, void* user) const;

  // Refused (null) when no file is open or the file is open for reading.
  CRecordNode* AddNode(const char* name, CRecordNode* parent, int runTableOffset);
  CRecordNode* FindNodeById(CRecordNode* start, int id) const;
  static const CRecordType* FindType(const TypeList& list, const char* name, int* index);

  int CheckMagic();
  int WriteMagic();

  CRecordNode* GetCurrentNode() const { return m_current; }
  const NodeList& GetNodes() const { return m_nodes; }
  const TypeList& GetRegisteredTypes() const { return m_registeredTypes; }
  const TypeList& GetFileTypes() const { return m_fileTypes; }
  const CRecordRunTable& GetRootRuns() const { return m_rootRuns; }

 private:
  class Directory;

  bool LoadDirectory();
  void Clear();
  void ReportBadFormat();

  CRecordRunTable& CurrentRuns();
  const NodeList& CurrentChildren() const;
  bool IsOpen() const { return m_file != nullptr; }

  bool ReadRecord(const CRecordType& fileType, const CRecordType& type, uint8_t* record);
  bool ReadField(const CRecordField& field, const CRecordField* target, uint8_t* destination);
  bool ReadBytes(void* data, int64_t size);
  bool SkipBytes(int64_t size);
  bool ReadDataSize(int32_t* size);
  bool SeekData(int64_t offset);
  static bool IsWholeRecordPrefix(const CRecordType& fileType, const CRecordType& type);

  bool WriteRecord(const CRecordType& type, const uint8_t* record);
  void WriteTail();
  void WriteNode(CRecordNode& node, int parentId, int* nextId);
  void WriteRuns(const CRecordRunTable& runs);
  void WriteTypes();
  void WriteI32(int32_t value);
  void WriteBytes(const void* data, size_t size);
  void WriteName(const std::string& name);

  int m_flags = -1;
  std::string m_path;
  int64_t m_typeTableOffset = 0;
  int64_t m_rootRunsOffset = 0;
  FILE* m_file = nullptr;
  int m_lastId = 0;
  TypeList m_registeredTypes;
  TypeList m_fileTypes;
  NodeList m_nodes;
  CRecordRunTable m_rootRuns;
  CRecordNode* m_current = nullptr;

  std::unordered_map<int, CRecordNode*> m_nodesById;
  // While reading records: the file position, and where record data ends.
  int64_t m_position = 0;
  int64_t m_dataEnd = 0;
  // While writing: the run table written to last and where its last run ends, so a run is
  // merged only into records it really follows.
  const CRecordRunTable* m_lastWrittenRuns = nullptr;
  int64_t m_lastWrittenEnd = 0;
};

// Every record of the type in the file's current node, read as its loaders do: count, then read.
template <class Record>
std::vector<Record> ReadAllRecords(CRecordFile& file, const char* typeName) {
  int count = file.ReadRecords(typeName, nullptr, 0);
  std::vector<Record> records(size_t(count), Record{});
  int read = count > 0 ? file.ReadRecords(typeName, records.data(), count) : 0;
  records.resize(size_t(read));
  return records;
}
