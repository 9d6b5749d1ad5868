// The user's data in the page's persistent store: the page mounts IndexedDB's file system at kDataDir and
// loads it before main runs; after each flush of the settings the store is written back, one write at a
// time (a flush during a write is written by the next), so a reload or a closed tab keeps every value
// flushed before it. Main thread.
#pragma once

namespace eng::web {

// Hooks the store's write-back to the settings' flush.
void installStoreSync();
// Asks for one write-back of the data folder to the store.
void syncStore();

}  // namespace eng::web
