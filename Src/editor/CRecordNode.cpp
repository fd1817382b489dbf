#include "editor/CRecordNode.h"

#include <climits>

bool CRecordRunTable::Append(const CRecordRun& run) {
  if (!m_runs.empty() && m_runs.back().typeIndex == run.typeIndex) {
    CRecordRun& last = m_runs.back();
    if (run.count > INT_MAX - last.count) return false;
    last.count += run.count;
    return true;
  }
  m_runs.push_back(run);
  return true;
}
