// The web platform's shared file store: the page (store.js) keeps every file of the
// data directory in IndexedDB, which all tabs of a browser profile share. New scenes
// are placed there by the page, under a lock the tabs share; the save and load pages
// bring the directory up to date from it as they open. A scripted test has no store:
// the program places its files itself, as on the disk.
#include "platform.h"

// What library_web.js provides.
extern "C" {
int web_place_new_scene(const uint8_t* data, int32_t size, char* name, int32_t room);
void web_refresh_files();
int web_files_changed();
int web_scripted();
}

int Platform_PlaceNewScene(const uint8_t* data, size_t size, char* name, size_t room) {
    if (web_scripted()) return PLATFORM_PLACE_SELF;
    if (room == 0) return PLATFORM_PLACE_FAILED;
    name[0] = 0;
    int placed = web_place_new_scene(data, (int32_t)size, name, (int32_t)room);
    return placed == PLATFORM_PLACE_DONE && !name[0] ? PLATFORM_PLACE_FAILED : placed;
}

void Platform_RefreshFiles() {
    if (!web_scripted()) web_refresh_files();
}

int Platform_FilesChanged() { return web_scripted() ? 0 : web_files_changed(); }
