// The modal error box: a <dialog> over the whole page, and a loop of its own
// that runs until it is dismissed.
#include <algorithm>

#include "web.hpp"

namespace backend {

namespace {

struct Box {
    Session& session;
    OpenBox open;

    Box(Session& s, int id) : session(s), open{id, false} { session.openBoxes.push_back(&open); }
    ~Box() {
        auto& boxes = session.openBoxes;
        boxes.erase(std::remove(boxes.begin(), boxes.end(), &open), boxes.end());
        murkle_close_box(open.id);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};

}  // namespace

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || session->ending) return;
    session->openBoxes.reserve(session->openBoxes.size() + 1);  // so that listing the box cannot fail
    const auto length = [](const std::string& s) {
        return static_cast<int>(std::min<std::size_t>(s.size(), 0x7fffffff));
    };
    const int id = murkle_open_box(text.data(), length(text), caption.data(), length(caption));
    if (!id) return;
    Box box(*session, id);
    // Nested in whichever loop is running: the noise goes on under the box,
    // a box opened meanwhile runs its loop above this one, and PostQuit
    // closes them all.
    while (!box.open.closed) DispatchNextMessage(*session);
}

}  // namespace backend
