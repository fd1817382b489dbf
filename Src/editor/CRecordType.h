#pragma once
// The description of one record type of a typed-record file, field by field. Readers match the
// file's description to their own by field name, so both sides may add or reorder fields.
#include <string>
#include <vector>

struct CRecordField {
  enum Kind { kFixed = 0, kVariable = 1 };

  int kind = kFixed;
  std::string name;
  int size = 0;  // bytes in the file; 4 for a variable field (its byte count)
  std::string sizeFieldName;

  // Room in a record buffer: a variable field holds a pointer to its data there.
  int BufferSize() const { return kind == kVariable ? static_cast<int>(sizeof(void*)) : size; }
};

class CRecordType {
 public:
  CRecordType() = default;
  explicit CRecordType(const char* name) : m_name(name) {}

  void AddField(const char* name, int size);
  void AddVarField(const char* name, const char* sizeFieldName);

  const std::string& GetName() const { return m_name; }
  const std::vector<CRecordField>& GetFields() const { return m_fields; }

  // A record buffer is the fields packed in order, without padding.
  int GetRecordSize() const;
  // Offset in a record buffer of the field of that exact name, or -1.
  int FindField(const char* name, const CRecordField** field) const;

 private:
  std::string m_name;
  std::vector<CRecordField> m_fields;
};
