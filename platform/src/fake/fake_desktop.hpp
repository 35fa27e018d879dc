// A stand-in for the desktop behind the layer's seam, so that the component
// model and the form reader can be tested on the host. It records what the
// layer asked for and lets a test play the desktop's part.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backend.hpp"
#include "window_base.hpp"

namespace backend {

struct NativeWindow : WindowBase {
    NativeWindow* parent = nullptr;
    FormParams form;
    EditParams edit;
    Bounds bounds;
    int clientWidth = 0, clientHeight = 0;
    bool visible = false, centred = false, enabled = true, focused = false;
};

}  // namespace backend

namespace fake_desktop {

struct State {
    std::map<std::string, std::string> resources;  // by upper-case name
    int zeroHeight = 12;                           // what measuring "0" in any font gives
    int pixelsPerInch = 96;                        // the screen's density
    std::vector<backend::Font> measured;           // each font measured, in order
    bool refuseTimers = false;
    bool refuseText = false;
    std::map<backend::TimerEvents*, unsigned> timers;  // running, with interval
    std::vector<backend::NativeWindow*> windows;       // alive
    std::vector<std::string> errorBoxes;               // text of each box shown
    bool quitPosted = false;
    backend::ApplicationEvents* failures = nullptr;
};

State& Desktop();
// Forgets everything; windows and timers still alive are a leak in the test.
void Reset();
// Delivers one tick to every running timer, as the message loop would.
void Tick();

}  // namespace fake_desktop
