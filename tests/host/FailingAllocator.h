// This test program replaces the global operator new: while allocations are set to fail, every
// one throws std::bad_alloc. Kept in its own file so no caller sees the pairing inlined.
#pragma once

void SetAllocationsFail(bool fail);
