#pragma once
// GCC 12 at -O3 warns of overlapping or overflowing copies deep inside the standard library's
// string and vector code that the statement cannot reach (its bugs 105329, 105651 and 107852).
// QOR_FALSE_WARNING_BEGIN("-Wrestrict") and QOR_FALSE_WARNING_END bracket the one statement that
// shows it, so the warning stays on everywhere else and with every other compiler.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define QOR_PRAGMA(text) _Pragma(#text)
#define QOR_FALSE_WARNING_BEGIN(option) QOR_PRAGMA(GCC diagnostic push) QOR_PRAGMA(GCC diagnostic ignored option)
#define QOR_FALSE_WARNING_END QOR_PRAGMA(GCC diagnostic pop)
#else
#define QOR_FALSE_WARNING_BEGIN(option)
#define QOR_FALSE_WARNING_END
#endif
