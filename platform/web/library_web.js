// The browser's side of platform_web.cpp. Each call hands over to the page
// (Module.page, made by page.js), which owns the canvas, the input and the files.
mergeInto(LibraryManager.library, {
  web_screen_size: function(width, height) {
    var size = Module['page'].screenSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },

  web_open_canvas: function(width, height) {
    Module['page'].openCanvas(width, height);
  },

  // The area only, from the program's RGBA copy of the picture (web_rgba.cpp), which
  // the page's ImageData views in place. A view is made again when the memory has
  // grown (the old buffer is then detached) or the copy has moved.
  web_present: function(rgba, width, height, left, top, right, bottom) {
    var page = Module['page'];
    var image = page.image;
    if (image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba || image.width !== width ||
        image.height !== height) {
      image = page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    page.context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    if (page.firstFrame === undefined) page.firstFrame = performance.now();  // for bench/web.mjs
  },

  web_sleep: function() {
    return Asyncify.handleSleep(function(wakeUp) { Module['page'].sleep(wakeUp); });
  },

  // The frame wait: until the next frame is due, or sooner for input (wait.js).
  web_wait: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) { frameWait.sleep(milliseconds, wakeUp); });
  },

  web_sync_files: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].syncFiles(function(ok) { wakeUp(ok ? 1 : 0); });
    });
  },

  // A new scene placed by the page under the store's lock: one of platform.h's
  // PLATFORM_PLACE_*, the name written into `name`. The bytes are copied before the
  // wait, while the heap is as the program left it.
  web_place_new_scene: function(data, size, name, room) {
    var bytes = HEAPU8.slice(data, data + size);
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].placeNewScene(bytes).then(function(placed) {
        if (placed[0] === 1) stringToUTF8(placed[1], name, room);
        wakeUp(placed[0]);
      });
    });
  },

  web_refresh_files: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].refreshFiles().then(function() { wakeUp(); });
    });
  },

  web_files_changed: function() {
    return Module['page'].filesChanged() ? 1 : 0;
  },

  web_scripted: function() {
    return Module['tumbleTest'] ? 1 : 0;
  },

  web_frame_end: function() {
    if (Module['tumbleTest']) Module['tumbleTest'].frameEnd(Module);
    Module['page'].frameEnd();
  },

  web_ended: function() {
    Module['page'].ended();
  },
});
