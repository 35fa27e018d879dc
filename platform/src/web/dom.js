// The page's side of the browser backend (linked with --js-library): the
// program's windows and boxes as elements of the document, its timers, and
// the queue of what happened on the page, which the program takes one
// message at a time (web.hpp). Nothing here calls into the program: every
// event becomes a message, so the program runs its handlers on its own stack,
// as a desktop's message loop does, and waits only in murkle_take_message.

mergeInto(LibraryManager.library, {
  $murklePage__postset: 'murklePage.start();',
  $murklePage: {
    // Must match backend::MessageKind.
    TICK: 1,
    CLOSE: 2,
    BOX_CLOSED: 3,
    ACTIVATED: 4,

    elements: {},  // id: the element of a window or box
    timers: {},    // timer: the interval's handle
    queuedTicks: {},  // timer: a tick of it waits in the queue
    queue: [],
    waiting: null,  // the sleeping program's wake-up call
    nextId: 1,
    pendingFocus: null,  // what takes the focus once the page may give it
    waitingBoxes: [],    // boxes shown before the page may take the focus, oldest first
    // How much of a window's caption, across, stays on the page whatever
    // happens to the window or the page, for the user to drag it back by.
    REACH: 48,

    start: function() {
      // A box answers its keys itself, the newest first (murklePage.boxKey).
      document.addEventListener('keydown', murklePage.boxKey, true);
      // The viewport shrunk: no window is left out of the user's reach.
      window.addEventListener('resize', function() {
        for (var id in murklePage.elements) {
          var form = murklePage.elements[id];
          if (form.murkleBar && !form.classList.contains('murkle-centred')) {
            murklePage.moveInReach(form, parseFloat(form.style.left) || 0, parseFloat(form.style.top) || 0);
          }
        }
      });
      // A page in another's frame may take the focus once the user gives it
      // the frame (a click, a Tab): then what the program asked for has it,
      // unless the click has given it to something else.
      var claim = function() {
        // Boxes first: modal now, the newest has the focus, also once the
        // click that brought the user here has put it where it fell.
        var shown = murklePage.waitingBoxes.splice(0).filter(function(box) {
          return box.open;
        });
        shown.forEach(function(box) {
          box.murkleReshown = (box.murkleReshown || 0) + 1;
          box.close();
          box.classList.remove('murkle-box-waiting');
          box.showModal();
        });
        murklePage.desktop().inert = false;
        if (shown.length) {
          var newest = shown[shown.length - 1];
          setTimeout(function() {
            if (newest.open && (!document.activeElement || document.activeElement === document.body)) {
              newest.murkleOk.focus();
            }
          }, 0);
        }
        var element = murklePage.pendingFocus;
        murklePage.pendingFocus = null;
        if (element && element.isConnected && (!document.activeElement || document.activeElement === document.body)) {
          element.focus();
        }
      };
      window.addEventListener('focus', claim);
      document.addEventListener('pointerdown', function() {
        if (murklePage.pendingFocus || murklePage.waitingBoxes.length) setTimeout(claim, 0);
      }, true);
      // Started by the page once it is ready; the status goes to exit(), so
      // that the program's static objects are destroyed (its window removed)
      // and Module.onExit hears of it.
      Module['murkleRun'] = function() {
        return ccall('main', 'number', [], [], {async: true}).then(function(status) {
          try {
            exit(status);
          } catch (e) {
            if (!(e instanceof ExitStatus)) throw e;
          }
        });
      };
    },

    post: function(kind, target) {
      if (kind === murklePage.TICK) {
        // As a desktop's timer message: one waits at most, however late the
        // program is in taking it.
        if (murklePage.queuedTicks[target]) return;
        murklePage.queuedTicks[target] = true;
      }
      murklePage.queue.push([kind, target]);
      var wake = murklePage.waiting;
      if (wake) {
        murklePage.waiting = null;
        wake();
      }
    },

    text: function(pointer, length) {
      return UTF8ToString(pointer, length);
    },

    add: function(element) {
      var id = murklePage.nextId++;
      murklePage.elements[id] = element;
      return id;
    },

    desktop: function() {
      return document.getElementById('murkle-desktop') || document.body;
    },

    // Moves `form` to `left`, `top` in the desktop, or as near as keeps part
    // of its caption on the page: its caption bar wholly within the page
    // from top to bottom, and at least REACH pixels of the caption itself
    // (not its buttons) across.
    moveInReach: function(form, left, top) {
      var desktop = murklePage.desktop(), at = form.getBoundingClientRect();
      var caption = form.murkleCaption.getBoundingClientRect(), bar = form.murkleBar.getBoundingClientRect();
      var reach = Math.min(murklePage.REACH, caption.width);
      var start = caption.left - at.left, end = caption.right - at.left;  // from the form's left edge
      left = Math.min(left, Math.floor(desktop.clientWidth - reach - start));
      left = Math.max(left, Math.ceil(reach - end));
      top = Math.max(0, Math.min(top, Math.floor(desktop.clientHeight - (bar.bottom - at.top))));
      form.style.left = Math.round(left) + 'px';
      form.style.top = Math.round(top) + 'px';
    },

    // Whether the page has the focus to give: it is the top document, or a
    // frame the user is in.
    mayFocus: function() {
      return window.top === window.self || document.hasFocus();
    },

    // The program gives `element` the focus: at once where the page may;
    // otherwise once the user comes to the frame, not taken from the page
    // around it.
    focus: function(element) {
      if (murklePage.mayFocus()) {
        murklePage.pendingFocus = null;
        element.focus();
      } else {
        murklePage.pendingFocus = element;
      }
    },

    // The keys a box answers, as a desktop's boxes do: Escape closes the
    // newest box alone (Chromium would close every box opened without a
    // user's gesture at once), and Enter and Space press its OK wherever the
    // focus has gone.
    boxKey: function(event) {
      var open = document.querySelectorAll('dialog.murkle-box[open]');
      if (!open.length) return;
      var newest = open[open.length - 1];
      var onOk = document.activeElement === newest.murkleOk;
      if (event.key === 'Escape' || (!onOk && (event.key === 'Enter' || event.key === ' '))) {
        event.preventDefault();
        event.stopPropagation();
        newest.close();
      }
    },

    button: function(name, glyph, className) {
      var button = document.createElement('button');
      button.type = 'button';
      button.className = className;
      button.setAttribute('aria-label', name);
      button.title = name;
      var face = document.createElement('span');
      face.setAttribute('aria-hidden', 'true');
      face.textContent = glyph;
      button.appendChild(face);
      return button;
    },

  },

  murkle_take_message__deps: ['$murklePage'],
  murkle_take_message: function(kind, target) {
    return Asyncify.handleSleep(function(wakeUp) {
      var take = function() {
        var message = murklePage.queue.shift();
        if (message[0] === murklePage.TICK) delete murklePage.queuedTicks[message[1]];
        HEAP32[kind >> 2] = message[0];
        HEAP32[target >> 2] = message[1];
        wakeUp();
      };
      if (murklePage.queue.length) take();
      else murklePage.waiting = take;
    });
  },

  murkle_create_form__deps: ['$murklePage'],
  murkle_create_form: function(caption, captionLength, left, top, width, height, color, colorLength, buttons) {
    var form = document.createElement('section');
    form.className = 'murkle-window';
    form.hidden = true;
    var id = murklePage.add(form);

    var bar = document.createElement('div');
    bar.className = 'murkle-caption-bar';
    var title = document.createElement('span');
    title.className = 'murkle-caption';
    title.id = 'murkle-caption-' + id;
    title.textContent = murklePage.text(caption, captionLength);
    bar.appendChild(title);
    // The window, as a screen reader meets it: a region named by its caption.
    form.setAttribute('aria-labelledby', title.id);

    var client = document.createElement('div');
    client.className = 'murkle-client';
    var colour = murklePage.text(color, colorLength);
    if (colour) client.style.backgroundColor = colour;

    if (buttons & 2) {
      var minimise = murklePage.button('Minimise', '\u2013', 'murkle-minimise');
      minimise.addEventListener('click', function() {
        // Minimised, the window keeps its caption bar on the page; its
        // client area is hidden, and its timers go on.
        var minimised = !client.hidden;
        // Down to its caption bar, the window keeps its width and its place
        // (a centred one does not move to the middle).
        if (minimised) {
          form.style.width = client.offsetWidth + 'px';
          if (form.classList.contains('murkle-centred')) form.style.marginBottom = client.offsetHeight + 'px';
        } else {
          form.style.width = form.style.marginBottom = '';
        }
        client.hidden = minimised;
        form.classList.toggle('murkle-minimised', minimised);
        var name = minimised ? 'Restore' : 'Minimise';
        minimise.setAttribute('aria-label', name);
        minimise.title = name;
        if (!minimised) murklePage.post(murklePage.ACTIVATED, id);
      });
      bar.appendChild(minimise);
    }
    if (buttons & 4) {
      var maximise = murklePage.button('Maximise', '\u25a1', 'murkle-maximise');
      maximise.disabled = !(buttons & 8);
      bar.appendChild(maximise);
    }
    if (buttons & 1) {
      var close = murklePage.button('Close', '\u2715', 'murkle-close');
      close.addEventListener('click', function() {
        murklePage.post(murklePage.CLOSE, id);
      });
      bar.appendChild(close);
    }
    // Dragged by its caption bar, the window goes where it is put, as far as
    // keeps its caption in reach (moveInReach), even let go outside the page,
    // and is no longer centred by the page.
    bar.addEventListener('pointerdown', function(event) {
      if (event.button !== 0 || event.target.closest('button')) return;
      var at = form.getBoundingClientRect(), desktop = murklePage.desktop().getBoundingClientRect();
      var dx = event.clientX - at.left, dy = event.clientY - at.top;
      bar.setPointerCapture(event.pointerId);
      var move = function(moved) {
        form.classList.remove('murkle-centred');
        murklePage.moveInReach(form, moved.clientX - dx - desktop.left, moved.clientY - dy - desktop.top);
      };
      var stop = function() {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', stop);
        bar.removeEventListener('pointercancel', stop);
        bar.removeEventListener('lostpointercapture', stop);
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', stop);
      bar.addEventListener('pointercancel', stop);
      bar.addEventListener('lostpointercapture', stop);
      event.preventDefault();
    });
    form.appendChild(bar);
    form.appendChild(client);
    form.murkleClient = client;
    form.murkleBar = bar;
    form.murkleCaption = title;
    form.style.left = left + 'px';
    form.style.top = top + 'px';
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    murklePage.desktop().appendChild(form);
    return id;
  },

  murkle_create_edit__deps: ['$murklePage'],
  murkle_create_edit: function(parent, left, top, width, height, style, styleLength, flags, maxLength) {
    var form = murklePage.elements[parent];
    if (!form || !form.murkleClient) return 0;
    var multiLine = (flags & 4) !== 0;
    var edit = document.createElement(multiLine ? 'textarea' : 'input');
    if (!multiLine) edit.type = 'text';
    edit.className = 'murkle-edit';
    edit.style.cssText = murklePage.text(style, styleLength);
    edit.classList.toggle('murkle-border', (flags & 1) !== 0);
    edit.classList.toggle('murkle-client-edge', (flags & 2) !== 0);
    if (multiLine) {
      var wrap = (flags & 8) !== 0;
      edit.wrap = wrap ? 'soft' : 'off';
      edit.style.whiteSpace = wrap ? 'pre-wrap' : 'pre';
      edit.style.overflowX = flags & 16 ? 'scroll' : 'hidden';
      edit.style.overflowY = flags & 32 ? 'scroll' : 'hidden';
    }
    edit.readOnly = (flags & 64) !== 0;
    if (maxLength > 0) edit.maxLength = maxLength;
    edit.spellcheck = false;
    // Named as its window is, for a screen reader: the form's caption.
    edit.setAttribute('aria-labelledby', form.murkleCaption.id);
    edit.setAttribute('autocomplete', 'off');
    edit.setAttribute('autocapitalize', 'off');
    var wantReturns = (flags & 128) !== 0, wantTabs = (flags & 256) !== 0;
    edit.addEventListener('keydown', function(event) {
      if (event.key === 'Enter' && !wantReturns) event.preventDefault();
      if (event.key === 'Tab' && wantTabs && !event.ctrlKey && !event.altKey && !event.metaKey &&
          !event.shiftKey && !edit.readOnly) {
        event.preventDefault();
        edit.setRangeText('\t', edit.selectionStart, edit.selectionEnd, 'end');
      }
    });
    edit.style.left = left + 'px';
    edit.style.top = top + 'px';
    edit.style.width = width + 'px';
    edit.style.height = height + 'px';
    form.murkleClient.appendChild(edit);
    return murklePage.add(edit);
  },

  murkle_destroy__deps: ['$murklePage'],
  murkle_destroy: function(id) {
    var element = murklePage.elements[id];
    if (!element) return;
    delete murklePage.elements[id];
    element.remove();
  },

  murkle_set_caption__deps: ['$murklePage'],
  murkle_set_caption: function(id, caption, length) {
    var form = murklePage.elements[id];
    if (form) form.querySelector('.murkle-caption').textContent = murklePage.text(caption, length);
  },

  murkle_set_text__deps: ['$murklePage'],
  murkle_set_text: function(id, text, length) {
    var edit = murklePage.elements[id];
    if (!edit) return;
    edit.value = murklePage.text(text, length);
    // As an edit control does: the caret at the start, the first line at the top.
    edit.setSelectionRange(0, 0);
    edit.scrollTop = 0;
    edit.scrollLeft = 0;
  },

  murkle_text__deps: ['$murklePage'],
  murkle_text: function(id) {
    var edit = murklePage.elements[id];
    return allocateUTF8(edit ? edit.value : '');
  },

  murkle_place__deps: ['$murklePage'],
  murkle_place: function(id, left, top) {
    var element = murklePage.elements[id];
    if (!element) return;
    // Placed by the program: no longer centred by the page.
    element.classList.remove('murkle-centred');
    element.style.left = left + 'px';
    element.style.top = top + 'px';
  },

  murkle_size__deps: ['$murklePage'],
  murkle_size: function(id, width, height) {
    var element = murklePage.elements[id];
    if (!element) return;
    var box = element.murkleClient || element;
    box.style.width = width + 'px';
    box.style.height = height + 'px';
  },

  murkle_frame__deps: ['$murklePage'],
  murkle_frame: function(id, width, height) {
    var form = murklePage.elements[id];
    var frameWidth = 0, frameHeight = 0;
    if (form && form.murkleBar) {
      // Laid out unseen for the moment if hidden: the page draws nothing
      // before this returns. Measured from the border and the caption bar,
      // not the client area, which a minimised form hides.
      var hidden = form.hidden, visibility = form.style.visibility;
      if (hidden) {
        form.style.visibility = 'hidden';
        form.hidden = false;
      }
      frameWidth = form.offsetWidth - form.clientWidth;
      frameHeight = form.offsetHeight - form.clientHeight + form.murkleBar.offsetHeight;
      if (hidden) {
        form.hidden = true;
        form.style.visibility = visibility;
      }
    }
    HEAP32[width >> 2] = frameWidth;
    HEAP32[height >> 2] = frameHeight;
  },

  murkle_show__deps: ['$murklePage'],
  murkle_show: function(id, centre) {
    var form = murklePage.elements[id];
    if (!form) return;
    form.hidden = false;
    // Centred by the page's style sheet, in the viewport, whatever its size;
    // from then on, as a desktop does, it is not placed again.
    if (centre) form.classList.add('murkle-centred');
    // Shown, the window is the active one: the program puts the focus in it.
    murklePage.post(murklePage.ACTIVATED, id);
  },

  murkle_hide__deps: ['$murklePage'],
  murkle_hide: function(id) {
    var form = murklePage.elements[id];
    if (form) form.hidden = true;
  },

  murkle_focus__deps: ['$murklePage'],
  murkle_focus: function(id) {
    var element = murklePage.elements[id];
    if (element) murklePage.focus(element);
  },

  murkle_start_timer__deps: ['$murklePage'],
  murkle_start_timer: function(timer, interval) {
    var handle = setInterval(function() {
      murklePage.post(murklePage.TICK, timer);
    }, interval);
    murklePage.timers[timer] = handle;
    return 1;
  },

  murkle_stop_timer__deps: ['$murklePage'],
  murkle_stop_timer: function(timer) {
    clearInterval(murklePage.timers[timer]);
    delete murklePage.timers[timer];
  },

  murkle_open_box__deps: ['$murklePage'],
  murkle_open_box: function(text, textLength, caption, captionLength) {
    var box = document.createElement('dialog');
    if (typeof box.showModal !== 'function') return 0;
    box.className = 'murkle-box';
    box.setAttribute('role', 'alertdialog');
    var id = murklePage.add(box);
    var bar = document.createElement('div');
    bar.className = 'murkle-caption-bar';
    var title = document.createElement('span');
    title.className = 'murkle-caption';
    title.id = 'murkle-box-caption-' + id;
    title.textContent = murklePage.text(caption, captionLength);
    bar.appendChild(title);
    var body = document.createElement('div');
    body.className = 'murkle-box-body';
    var icon = document.createElement('span');
    icon.className = 'murkle-box-icon';
    icon.setAttribute('aria-hidden', 'true');
    icon.textContent = '\u2716';
    var message = document.createElement('p');
    message.className = 'murkle-box-message';
    message.id = 'murkle-box-message-' + id;
    message.textContent = murklePage.text(text, textLength);
    body.appendChild(icon);
    body.appendChild(message);
    var buttons = document.createElement('div');
    buttons.className = 'murkle-box-buttons';
    var ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.addEventListener('click', function() {
      box.close();
    });
    box.murkleOk = ok;
    // A click in or around the box leaves the focus on OK, as on a desktop:
    // the keys that answer the box go on answering it.
    box.addEventListener('mousedown', function(event) {
      if (event.target !== ok) event.preventDefault();
    });
    buttons.appendChild(ok);
    box.appendChild(bar);
    box.appendChild(body);
    box.appendChild(buttons);
    box.setAttribute('aria-labelledby', title.id);
    box.setAttribute('aria-describedby', message.id);
    // Escape closes the box too, and means OK: the box has no other answer.
    box.addEventListener('close', function() {
      // Closed to be shown modally (claim in start): the box is still up.
      if (box.murkleReshown) {
        --box.murkleReshown;
        return;
      }
      // A box the program has taken away itself closes later: not a dismissal.
      if (murklePage.elements[id] === box) murklePage.post(murklePage.BOX_CLOSED, id);
    });
    document.body.appendChild(box);
    if (murklePage.mayFocus()) {
      box.showModal();
      ok.focus();
    } else {
      // Shown modally, a box takes the focus: in a frame the user is not in,
      // it waits open over the windows, which it keeps out of reach as a
      // modal box does, until the user comes to the frame.
      box.classList.add('murkle-box-waiting');
      box.setAttribute('open', '');
      murklePage.desktop().inert = true;
      murklePage.waitingBoxes.push(box);
    }
    return id;
  },

  murkle_close_box__deps: ['$murklePage'],
  murkle_close_box: function(id) {
    var box = murklePage.elements[id];
    if (!box) return;
    delete murklePage.elements[id];
    var waiting = murklePage.waitingBoxes;
    if (waiting.indexOf(box) >= 0) {
      waiting.splice(waiting.indexOf(box), 1);
      if (!waiting.length) murklePage.desktop().inert = false;
    }
    box.classList.remove('murkle-box-waiting');
    if (box.open) box.close();
    box.remove();
  },

  murkle_measure_text_height__deps: ['$murklePage'],
  murkle_measure_text_height: function(style, styleLength, text, textLength) {
    // The height of the face's line as the face gives it (ascent and descent),
    // as the desktops measure a text's cell.
    var canvas = murklePage.canvas || (murklePage.canvas = document.createElement('canvas'));
    var context = canvas.getContext('2d');
    context.font = murklePage.text(style, styleLength);
    var metrics = context.measureText(murklePage.text(text, textLength) || ' ');
    var height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    return isFinite(height) ? Math.round(height) : 0;
  },

  murkle_face_installed__deps: ['$murklePage'],
  murkle_face_installed: function(family, familyLength) {
    // A page cannot list the faces it has: a face is there when text set in
    // it, before a generic family, is not the width of the generic family
    // alone, for one generic family or another.
    var name = murklePage.text(family, familyLength);
    var known = murklePage.faces || (murklePage.faces = {});
    if (name in known) return known[name];
    var canvas = murklePage.canvas || (murklePage.canvas = document.createElement('canvas'));
    var context = canvas.getContext('2d');
    var sample = 'mmmmmmmmmmlli0O@W\u3042\u6f22';
    var quoted = '"' + name.replace(/["\\]/g, '\\$&') + '"';
    known[name] = ['monospace', 'serif', 'sans-serif'].some(function(generic) {
      context.font = '72px ' + generic;
      var alone = context.measureText(sample).width;
      context.font = '72px ' + quoted + ', ' + generic;
      return context.measureText(sample).width !== alone;
    }) ? 1 : 0;
    return known[name];
  },

  murkle_script_name__deps: ['$murklePage'],
  murkle_script_name: function() {
    // The page names the program by its script (index.html.in).
    var name = String(thisProgram);
    return allocateUTF8(name.substring(name.lastIndexOf('/') + 1));
  },
});
