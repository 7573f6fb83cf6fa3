// The scene files of the ports that keep them on the machine's own disk: the folder is
// the only store, so the program places and lists its files itself.
#include "platform.h"

int Platform_PlaceNewScene(const uint8_t*, size_t, char*, size_t) { return PLATFORM_PLACE_SELF; }
void Platform_RefreshFiles() {}
int Platform_FilesChanged() { return 0; }
