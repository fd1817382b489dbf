#pragma once
// The process's error stream held while an engine scene runs inside a tool: every level the scene
// starts sends the stream into its "stderr.txt", and the tool's own errors must still reach the
// terminal afterwards.
class KeptErrorStream {
 public:
  KeptErrorStream();
  ~KeptErrorStream();
  KeptErrorStream(const KeptErrorStream&) = delete;
  KeptErrorStream& operator=(const KeptErrorStream&) = delete;

 private:
  int m_saved;
};
