#pragma once
// A property of a fuzz target: on failure, say which and stop (libFuzzer keeps the input).
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                                         \
    do {                                                                                                         \
        if (!(cond)) {                                                                                           \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                        \
        }                                                                                                        \
    } while (0)
