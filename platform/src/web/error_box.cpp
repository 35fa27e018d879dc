// The modal error box: a <dialog> over the whole page, and a loop of its own
// that runs until it is dismissed.
#include <algorithm>

#include "web.hpp"

namespace backend {

namespace {

// The page's box, closed on the way out of its loop.
struct Box {
    OpenBox open;

    explicit Box(int id) : open{id, false} {}
    ~Box() { murkle_close_box(open.id); }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};

}  // namespace

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || !session->ReadyToOpen()) return;
    const auto length = [](const std::string& s) {
        return static_cast<int>(std::min<std::size_t>(s.size(), 0x7fffffff));
    };
    const int id = murkle_open_box(text.data(), length(text), caption.data(), length(caption));
    if (!id) return;
    Box box(id);
    const Session::Listed listed(*session, &box.open);
    // Nested in whichever loop is running: the noise goes on under the box,
    // a box opened meanwhile runs its loop above this one, and PostQuit
    // closes them all.
    while (!box.open.closed) DispatchNextMessage(*session);
}

}  // namespace backend
