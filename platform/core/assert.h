#pragma once
// Asserts for misuse of the engine by the code that calls it (never for outside input, which is
// checked and logged): an unbalanced EndBatch, reaching through an empty class-wide slot or a
// stale handle, another world's object or subscription, a store changed after its last save. They
// print what went wrong and where, then abort, in debug and sanitizer builds; release builds
// compile them away and keep the quiet fallback that follows each one.
//
//   RECESS_ASSERT(batchDepth_ > 0, "EndBatch without BeginBatch");

namespace recess::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}

#ifndef NDEBUG
#define RECESS_ASSERTS_ON 1
#define RECESS_ASSERT(condition, message) \
  ((condition) ? (void)0 : ::recess::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define RECESS_ASSERTS_ON 0
// Not evaluated, but what it names counts as used, so a variable kept only for a check builds.
#define RECESS_ASSERT(condition, message) ((void)sizeof((condition) ? 1 : 0))
#endif
