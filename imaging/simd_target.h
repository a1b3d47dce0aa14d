// Builds of a routine for a wider vector unit than the compiler's baseline, compiled side by side
// with the plain one and picked at run time (imaging::ProcessorRuns), by a pointer rather than an
// ifunc, whose resolver runs before the sanitizers' run-time is ready.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define TESS_X86 1
#include <immintrin.h>
#define TESS_AVX2 __attribute__((target("avx2")))
#define TESS_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif
