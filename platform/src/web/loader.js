// Starts murkle on its page (index.html.in), as murkle-loader.js beside it:
// fetches and compiles the program while its script loads, runs it once both
// are there and the page is read, and says on the page why, when it cannot.
// A file of its own, not inline, so that a site's Content-Security-Policy
// need allow only the page's own scripts and WebAssembly (script-src 'self'
// 'wasm-unsafe-eval'). The page names its program: <script data-program=...>.
(function () {
  'use strict';
  var program = document.currentScript.getAttribute('data-program');
  var started = false, ended = false, failed = null;
  var refused = [];  // what the site's Content-Security-Policy refused, in order
  // The style sheet is in the head before this script, which the browser
  // runs only once the sheet has loaded or failed; it marks the page as its
  // own, whatever kept it from applying (missing, refused, the wrong type).
  var styled = getComputedStyle(document.documentElement).getPropertyValue('--murkle-page').trim() === '1';

  // The page's script runs: what the page says when it never does goes.
  document.documentElement.classList.add('murkle-scripted');
  whenRead(function () {
    var unstarted = document.getElementById('murkle-unstarted');
    if (unstarted) unstarted.remove();
  });

  function whenRead(then) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', then);
    else then();
  }

  // `text` in the page's status line; `action` [name, what it does] a button after it.
  function say(text, failure, action) {
    whenRead(function () {
      var status = document.getElementById('murkle-status');
      status.setAttribute('role', failure ? 'alert' : 'status');
      status.textContent = text;
      status.hidden = false;
      if (!action) return;
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = action[0];
      button.addEventListener('click', action[1]);
      status.appendChild(document.createTextNode(' '));
      status.appendChild(button);
      // The window that had the focus is gone: the way on has it.
      if (!document.activeElement || document.activeElement === document.body) button.focus();
    });
  }

  // What a refusal refused, as a visitor reads it.
  function refusedThing(event) {
    var blocked = event.blockedURI || '';
    if (blocked === 'wasm-eval') return 'WebAssembly';
    if (blocked === 'eval') return 'a script made at run time (eval)';
    if (blocked === 'inline') return 'inline code';
    return blocked.substring(blocked.lastIndexOf('/') + 1) || blocked;
  }

  function policy() {
    if (!refused.length) return '';
    var event = refused[0];
    return ' This site\'s Content-Security-Policy refused ' + refusedThing(event) + ' (' +
      event.effectiveDirective + '): to serve murkle, a site must allow its own scripts and WebAssembly ' +
      '(script-src \'self\' \'wasm-unsafe-eval\'), its style sheet (style-src \'self\') and fetching its ' +
      'program (connect-src \'self\'); see README.txt.';
  }

  // Says why the program could not start: `what` failed, for `reason`;
  // `otherwise`, what a site must do, where the page cannot tell.
  function fail(what, reason, otherwise) {
    failed = { what: what, reason: reason, otherwise: otherwise };
    var text = 'murkle could not be started: ' + what + ' did not load' + (reason ? ' (' + reason + ')' : '') + '.';
    if (otherwise && !refused.length) text += ' ' + otherwise;
    if (location.protocol === 'file:') {
      // The one case every visitor can mend at once.
      text = 'murkle could not be started: a browser does not load its program, ' + program + '.wasm, into a ' +
        'page opened as a file. Serve the page\'s folder over HTTP instead: in that folder, run ' +
        '"python3 -m http.server --bind 127.0.0.1 8000", then open http://127.0.0.1:8000/ (see README.txt).';
    }
    say(text + policy(), true);
  }

  // A refusal may be reported after the failure it caused: the reason is
  // said again with it.
  document.addEventListener('securitypolicyviolation', function (event) {
    // The page's empty icon is not the program's.
    if (event.effectiveDirective === 'img-src') return;
    refused.push(event);
    if (failed && refused.length === 1) fail(failed.what, failed.reason, failed.otherwise);
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('murkle cannot run in this browser: it needs WebAssembly, which this browser lacks or has turned off.', true);
    return;
  }
  if (!styled) {
    // Its windows would be laid out as plain text, their controls astray.
    // Refused before this script ran, the sheet left no word of why.
    fail('its style sheet, murkle-page.css,', '', 'A site that serves murkle must send it as text/css and ' +
      'allow it (Content-Security-Policy: style-src \'self\').');
    return;
  }
  // Fetched and compiled at once, beside the script rather than after it:
  // the window shows that much sooner.
  var compiled = fetch(program + '.wasm', { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('HTTP status ' + response.status);
    // Compiled as it arrives where the server says what it is.
    var type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
    if (type === 'application/wasm') return WebAssembly.compileStreaming(response);
    return response.arrayBuffer().then(function (bytes) {
      return WebAssembly.compile(bytes);
    });
  });
  compiled.catch(function () {});  // reported once the script asks for it
  function notLoaded(what) {
    fail('its program, ' + program + '.wasm,', what);
  }
  window.Module = {
    thisProgram: program + '.js',
    instantiateWasm: function (imports, receive) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        });
      }).catch(function (failure) {
        notLoaded(failure && failure.message ? failure.message : String(failure));
      });
      return {};
    },
    onRuntimeInitialized: function () {
      started = true;
      whenRead(function () {
        Module.murkleRun().catch(function (failure) {
          if (!ended) say('murkle stopped because of an internal error: ' + failure, true);
        });
      });
    },
    onExit: function (code) {
      ended = true;
      // The program has ended for good in this page: a fresh page runs it anew.
      say('murkle has ended (exit status ' + code + ').', false, ['Start murkle again', function () {
        location.reload();
      }]);
    },
    onAbort: function (what) {
      if (ended) return;
      if (started) say('murkle stopped because of an internal error: ' + what, true);
      else notLoaded(what);
    }
  };
  var script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = function () {
    fail('its script, ' + program + '.js,');
  };
  document.head.appendChild(script);
}());
