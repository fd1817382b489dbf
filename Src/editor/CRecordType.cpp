#include "editor/CRecordType.h"

void CRecordType::AddField(const char* name, int size) {
  CRecordField field;
  field.kind = CRecordField::kFixed;
  field.name = name;
  field.size = size;
  m_fields.push_back(field);
}

void CRecordType::AddVarField(const char* name, const char* sizeFieldName) {
  CRecordField field;
  field.kind = CRecordField::kVariable;
  field.name = name;
  field.size = 4;
  field.sizeFieldName = sizeFieldName;
  m_fields.push_back(field);
}

int CRecordType::GetRecordSize() const {
  int size = 0;
  for (const CRecordField& field : m_fields) size += field.BufferSize();
  return size;
}

int CRecordType::FindField(const char* name, const CRecordField** found) const {
  int offset = 0;
  for (const CRecordField& field : m_fields) {
    if (field.name == name) {
      if (found) *found = &field;
      return offset;
    }
    offset += field.BufferSize();
  }
  return -1;
}
