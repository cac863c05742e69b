#pragma once
// Whether this build runs under AddressSanitizer (the sanitizer build of ./do check): some
// tests meet its limits rather than the program's (a capped address space, a browser engine
// that ends itself when its allocator is replaced) and skip there with the reason.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
