// The modal error box: drawn over the main window, with a loop of its own in
// which the program's ticks go on.
#include "terminal.hpp"

namespace backend {

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || !session->ReadyToOpen()) return;
    ErrorBox box{Decode(caption), Decode(text)};
    const Session::Listed listed(*session, &box);
    while (!box.dismissed && !session->ending) Pump(*session);
}

}  // namespace backend
