// Silences one warning of GCC at the lines where a known compiler bug makes
// it fire on correct code; other compilers see nothing. Each use names the
// bug beside it, and the warning stays on everywhere else:
//
//   KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329
//   return "<" + name + ">";
//   KORVI_GCC_FALSE_POSITIVE_END
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define KORVI_PRAGMA(text) _Pragma(#text)
#define KORVI_GCC_FALSE_POSITIVE_BEGIN(warning) \
  KORVI_PRAGMA(GCC diagnostic push)             \
  KORVI_PRAGMA(GCC diagnostic ignored warning)
#define KORVI_GCC_FALSE_POSITIVE_END KORVI_PRAGMA(GCC diagnostic pop)
#else
#define KORVI_GCC_FALSE_POSITIVE_BEGIN(warning)
#define KORVI_GCC_FALSE_POSITIVE_END
#endif
