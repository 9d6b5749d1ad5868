// Write-back of the data folder to IndexedDB after each settings flush.
#include "web/WebStore.h"

#include <emscripten/emscripten.h>

#include "engine/services/UserDefault.h"

namespace eng::web {

void installStoreSync() {
    UserDefault::setAfterFlush(syncStore);
}

void syncStore() {
    // IDBFS writes every changed file of the mount in one IndexedDB transaction: a page killed during
    // the write keeps the previous state whole. The page's script serialises the writes.
    EM_ASM({
        if (Module.tovoSyncStore) Module.tovoSyncStore();
    });
}

}  // namespace eng::web
