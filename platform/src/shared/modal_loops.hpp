// The application's loop and the error boxes' loops nested in it, for the
// desktops whose own loop has no quit message for the application's loop to
// take (GTK, the page, the terminal). Each box runs a loop of its own, on
// the stack above the one it opened in; the quit ends every box's loop, so
// that each returns to the one below and the last to the application's.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace backend {

// What such a session holds for its loops; `Box` names an open box as the
// desktop does.
template <class Box>
struct ModalLoops {
    std::vector<Box> openBoxes;  // the error boxes now open, oldest first
    bool quitPosted = false;     // for the loop: the next turn ends it
    bool ending = false;         // the application ends: no more boxes

    // One turn of the application's loop: `turn` takes what the desktop has
    // next, waiting while there is nothing, unless the quit is posted
    // already. False when the quit is taken, before the turn or after it.
    template <class Turn>
    bool TakeTurn(Turn&& turn) {
        if (std::exchange(quitPosted, false)) return false;
        std::forward<Turn>(turn)();
        return !std::exchange(quitPosted, false);
    }

    // Posts the quit; `close` ends the loop of each open box.
    template <class Close>
    void Quit(Close&& close) {
        quitPosted = true;
        ending = true;
        for (const Box& box : openBoxes) close(box);
    }

    // False once the application ends, when no box opens any more; else
    // makes room to list one more, so that listing it cannot fail once the
    // desktop has made it.
    bool ReadyToOpen() {
        if (ending) return false;
        openBoxes.reserve(openBoxes.size() + 1);
        return true;
    }

    // A box among the open ones for as long as this is in scope, after a
    // ReadyToOpen that said yes.
    class Listed {
    public:
        Listed(ModalLoops& loops, Box box) : loops_(loops), box_(std::move(box)) { loops_.openBoxes.push_back(box_); }
        ~Listed() {
            auto& boxes = loops_.openBoxes;
            boxes.erase(std::remove(boxes.begin(), boxes.end(), box_), boxes.end());
        }
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;

    private:
        ModalLoops& loops_;
        Box box_;
    };
};

}  // namespace backend
