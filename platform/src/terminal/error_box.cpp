// The modal error box: drawn over the main window, with a loop of its own in
// which the program's ticks go on.
#include <algorithm>

#include "terminal.hpp"

namespace backend {

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || session->ending) return;
    session->boxes.reserve(session->boxes.size() + 1);  // so that listing the box cannot fail
    ErrorBox box{Decode(caption), Decode(text)};
    struct Listed {
        Session& session;
        ErrorBox& box;
        Listed(Session& s, ErrorBox& b) : session(s), box(b) { session.boxes.push_back(&box); }
        ~Listed() {
            auto& boxes = session.boxes;
            boxes.erase(std::remove(boxes.begin(), boxes.end(), &box), boxes.end());
        }
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;
    } listed(*session, box);
    while (!box.dismissed && !session->ending) Pump(*session);
}

}  // namespace backend
