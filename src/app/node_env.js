// Linked before the headless runner's WebAssembly build: node's environment (MC_CONTENT_DIR, HOME,
// XDG_DATA_HOME) becomes the program's, as it is for the native runner.
Module['preRun'] = (Module['preRun'] || []).concat([function() { Object.assign(ENV, process.env); }]);
