#include "core/CFFT2D.h"

#include <fftw3.h>

namespace {
// 2^24 complex values are 128 MiB: far past any grid the water asks for.
constexpr int kMaxLog2Size = 24;
}  // namespace

bool CFFT2D::Create(int log2RowLength, int log2Rows, int sign) {
  Destroy();
  if (log2RowLength < 0 || log2Rows < 0 || log2RowLength + log2Rows > kMaxLog2Size) return false;
  int rowLength = 1 << log2RowLength, rows = 1 << log2Rows;
  // The plan may not rely on the planning array's alignment: every Execute brings its own array.
  auto* scratch = fftwf_alloc_complex(static_cast<size_t>(rowLength) * rows);
  if (!scratch) return false;
  m_plan = fftwf_plan_dft_2d(rows, rowLength, scratch, scratch, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD,
                             FFTW_ESTIMATE | FFTW_UNALIGNED);
  fftwf_free(scratch);
  return m_plan != nullptr;
}

void CFFT2D::Execute(float* data) {
  if (!m_plan || !data) return;
  auto* values = reinterpret_cast<fftwf_complex*>(data);
  fftwf_execute_dft(static_cast<fftwf_plan>(m_plan), values, values);
}

void CFFT2D::Destroy() {
  if (!m_plan) return;
  fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
  m_plan = nullptr;
}
