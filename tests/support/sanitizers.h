#pragma once
// Whether this build runs under a sanitizer. Tests that measure a rate over hundreds of generated
// frames (what share is read, what share is found) skip there: the release build measures rates,
// and the sanitizer builds check the same code on the other tests' frames at a fraction of the cost.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
