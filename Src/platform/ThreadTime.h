#pragma once
// Processor time that the calling thread has used, in seconds: what a measurement of work
// reads, untouched by other threads and by waiting.
double ThreadCpuSeconds();
