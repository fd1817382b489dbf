#pragma once
// The directory tree of a typed-record file: named nodes, each with runs of records.
#include <memory>
#include <string>
#include <vector>

// Records of one type lying one after the other in the file.
struct CRecordRun {
  int offset = 0;  // absolute file offset of the first record
  int count = 0;
  int typeIndex = 0;
};

class CRecordRunTable {
 public:
  // A run of the same type as the last one is merged into it: the records of both are taken to
  // lie one after the other. False, and nothing changed, when the merged count would overflow.
  bool Append(const CRecordRun& run);

  const std::vector<CRecordRun>& GetRuns() const { return m_runs; }
  bool Empty() const { return m_runs.empty(); }
  void Clear() { m_runs.clear(); }

 private:
  std::vector<CRecordRun> m_runs;
};

struct CRecordNode {
  int kind = 1;
  std::string name;
  int id = 0;
  std::vector<std::unique_ptr<CRecordNode>> children;
  CRecordRunTable runs;
  CRecordNode* parent = nullptr;  // null at the top level
  int runTableOffset = 0;         // file position of the node's run count
};
