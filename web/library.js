// JavaScript pieces of the browser build, linked into zuno.js.
mergeInto(LibraryManager.library, {
  // A file's sync writes the whole save folder to IndexedDB, which takes a trip through the
  // page's event loop; threads cannot wait for that. The page's host writes the folder through
  // after each frame that changed it (engine/platform/web/Host.cpp) instead.
  fd_sync__sig: 'ii',
  fd_sync: function(fd) { return 0; },

  // SDL's audio for the page calls two of Emscripten's helpers that this Emscripten links only
  // on request: resuming the sound after the player's first press, and calling back into C.
  zuno_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  zuno_link_sdl_helpers: function() {},
});
