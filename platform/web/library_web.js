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

  // The area only, through the page's table from RGB565 to RGBA words.
  web_present: function(picture, width, left, top, right, bottom) {
    var page = Module['page'];
    var pixels = page.words, table = page.rgba;
    for (var y = top; y < bottom; y++) {
      var from = (picture >> 1) + y * width + left, to = y * width + left;
      for (var x = left; x < right; x++) pixels[to++] = table[HEAPU16[from++]];
    }
    page.context.putImageData(page.image, 0, 0, left, top, right - left, bottom - top);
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
