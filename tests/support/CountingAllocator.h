// Counts every allocation a test program makes through the global allocation functions (a module
// loaded into the program allocates through them too), so that "nothing allocates" is measured.
// Link CountingAllocator.cpp into the test program; it replaces the program's operator new and
// delete.
#pragma once

// The number of allocations so far, from any thread.
long AllocationCount();
// The bytes those allocations asked for, in total (frees do not count back).
long AllocatedBytes();
