#pragma once
// In-place two-dimensional complex FFT in single precision, as the ocean water uses it.
// Unnormalised in both directions.

class CFFT2D {
 public:
  CFFT2D() = default;
  ~CFFT2D() { Destroy(); }
  CFFT2D(const CFFT2D&) = delete;
  CFFT2D& operator=(const CFFT2D&) = delete;

  // Plans a transform of 2^log2Rows rows of 2^log2RowLength complex values: forward (exponent
  // sign -1) for a negative sign, backward (+1) otherwise. Replaces an earlier plan. False when
  // the sizes are out of range or no plan can be made.
  bool Create(int log2RowLength, int log2Rows, int sign);
  // data: the complex values as (re, im) float pairs, row after row. Does nothing without a plan.
  void Execute(float* data);
  void Destroy();

 private:
  void* m_plan = nullptr;  // fftwf_plan, kept out of this header
};
