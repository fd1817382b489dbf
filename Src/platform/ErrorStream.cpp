#include "platform/ErrorStream.h"

#include <unistd.h>

#include <cstdio>

KeptErrorStream::KeptErrorStream() : m_saved(dup(STDERR_FILENO)) {}

KeptErrorStream::~KeptErrorStream() {
  if (m_saved < 0) return;
  std::fflush(stderr);
  dup2(m_saved, STDERR_FILENO);
  close(m_saved);
}
