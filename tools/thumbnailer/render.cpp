// Drawing a scene for its thumbnail: the whole program is started on the headless
// platform (no scene directory, so nothing on disk is touched), the scene is opened
// as a load would open it, and the world area is composed once without stepping.
#include <cstring>

#include "ZBlib.h"
#include "app.h"
#include "headless/headless.h"
#include "thumbnailer.h"

static const uint8_t* scene_data;
static size_t scene_size;
static uint16_t* scene_picture;
static bool scene_drawn;

static int DrawMain() {
    MyDestructionListener listener;
    AppStartUp(&listener);
    scene_drawn = Save_OpenScene(scene_data, scene_size) != 0;
    if (scene_drawn) {
        Save_DrawScene(zb_usewulines);
        for (int32_t y = 0; y < THUMB_HEIGHT; y++)
            memcpy(scene_picture + y * THUMB_WIDTH, zb_buffer + y * ZB_WIDTH, THUMB_WIDTH * sizeof(uint16_t));
    }
    Box2D_Stuff.world->SetDestructionListener(nullptr);  // the listener ends here
    return 0;
}

bool Thumb_Render(const uint8_t* data, size_t size, uint16_t* picture) {
    scene_data = data;
    scene_size = size;
    scene_picture = picture;
    scene_drawn = false;
    Headless_SetDataDir(nullptr);
    ZB_ShellMain(DrawMain);
    return scene_drawn;
}
