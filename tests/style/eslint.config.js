// How the project's JavaScript is linted (Style.Eslint, eslint.sh): ESLint's
// recommended rules, which find what pyflakes finds in the Python (names
// never defined or never assigned, unused ones, unreachable code, duplicate
// keys), each file with the names the place it runs in gives it.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

// What emscripten's runtime, which the page's own scripts are pasted into,
// gives them: the library's own object ($murklePage, as it names it) and the
// runtime's functions, heaps and settings that they use.
const emscripten = Object.fromEntries(
    ['mergeInto', 'LibraryManager', 'Module', 'ccall', 'exit', 'ExitStatus', 'UTF8ToString', 'stringToNewUTF8',
     '_emscripten_force_exit',
     'Asyncify', 'HEAP32', 'ENV', 'thisProgram', 'murklePage']
        .map((name) => [name, 'readonly']));

module.exports = [
  js.configs.recommended,
  {
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    // Node's scripts: the tests' and benchmarks' drivers.
    languageOptions: {ecmaVersion: 2022, sourceType: 'commonjs', globals: globals.node},
  },
  {
    // The drivers hand functions to the page (Playwright's evaluate), which
    // run there, among the page's names.
    files: ['bench/**/*.js', 'tests/window/web/**/*.js'],
    languageOptions: {globals: {...globals.node, ...globals.browser}},
  },
  {
    // Linked into the page by emscripten (--js-library, --pre-js).
    files: ['platform/src/web/**/*.js', 'tests/window/web/fault_environment.js'],
    languageOptions: {sourceType: 'script', globals: {...globals.browser, ...emscripten}},
  },
];
