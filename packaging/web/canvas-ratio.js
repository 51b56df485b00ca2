// Linked into the program (--js-library): the ratio of the canvas's own
// pixels to its page pixels that SDL uses whenever it sizes the canvas. The
// page's is the pixel density up to its cap (page.js); without the page, the
// density itself.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    if (Module['kestroveCanvasRatio']) return Module['kestroveCanvasRatio']();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
