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

  // RGB565 to 8 bits a channel, the top bits repeated into the low ones (as
  // tumble-replay's shots do), for the area only.
  web_present: function(picture, width, left, top, right, bottom) {
    var page = Module['page'];
    var pixels = page.image.data;
    for (var y = top; y < bottom; y++) {
      var from = (picture >> 1) + y * width + left;
      var to = (y * width + left) * 4;
      for (var x = left; x < right; x++) {
        var p = HEAPU16[from++];
        var r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        pixels[to] = r << 3 | r >> 2;
        pixels[to + 1] = g << 2 | g >> 4;
        pixels[to + 2] = b << 3 | b >> 2;
        pixels[to + 3] = 255;
        to += 4;
      }
    }
    page.context.putImageData(page.image, 0, 0, left, top, right - left, bottom - top);
  },

  web_sleep: function() {
    return Asyncify.handleSleep(function(wakeUp) { Module['page'].sleep(wakeUp); });
  },

  web_sync_files: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].syncFiles(function(ok) { wakeUp(ok ? 1 : 0); });
    });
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
