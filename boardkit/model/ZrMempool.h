#pragma once

#include <cstddef>

// Private memory pools. A pool serves many small blocks from memory mapped for
// it alone and gives all of it back with one ZrDestroyMempool, so an index
// that is rebuilt drops its nodes without one free per node. A pool serves one
// thread at a time.
//
// Regions are mapped in multiples of 64 KiB; the regions that are carved into
// blocks grow with the pool (each new one as large as the pool so far, up to
// 4 MiB). A request of 256 KiB or more gets a region of its own, unmapped as
// soon as the block is freed. Blocks are aligned to 8 bytes; freed blocks go
// to free lists kept per block size and serve later requests of that size. A
// block handed to the wrong pool, a block freed twice or a broken free list
// ends the process at once.

// A new pool, or null when the system gives no memory.
void* ZrCreateMempool();
// A block of at least size bytes, or null; sizes from 0xFFFFFFC0 upwards
// always fail.
void* ZrMempoolMalloc(void* pool, std::size_t size);
// Gives a block back to the pool it came from; a null block does nothing.
void ZrMempoolFree(void* pool, void* block);
// Unmaps every region of the pool; every block of it becomes invalid at once.
void ZrDestroyMempool(void* pool);

// Plain heap blocks through which other libraries exchange raw buffers with
// this library (malloc and free).
void* ZrMemAlloc(std::size_t size);
void ZrMemFree(void* block);
