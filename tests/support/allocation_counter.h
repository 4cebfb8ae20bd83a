// Linked into a program, replaces the global operator new to watch the heap from inside:
// how many allocations a stretch of code makes (a steady frame makes none) and the largest
// single request (a refused picture must not get its pixels).
#pragma once

#include <cstddef>

namespace allocation_counter {

// Allocations through operator new since the program started.
long long Count();

// The largest single request since the last ResetLargest().
std::size_t Largest();
void ResetLargest();

}  // namespace allocation_counter
