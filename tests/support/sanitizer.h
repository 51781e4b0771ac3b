#ifndef SANITIZER_H
#define SANITIZER_H

// Whether the suite is built with AddressSanitizer (make test-asan), and what that
// does to the memory a program takes: shadow memory, the red zones around every
// block and the quarantine that holds freed blocks for a while. A test that bounds
// a program's memory allows for it, so that it fails on a program that grows
// without bound, not on the sanitizer; and likewise for the processor time its
// checks of every access cost.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif

namespace Sanitizer {
#ifdef VORN_ADDRESS_SANITIZER
constexpr int memoryFactor = 3;
constexpr int timeFactor = 4;
#else
constexpr int memoryFactor = 1;
constexpr int timeFactor = 1;
#endif
}

#endif
