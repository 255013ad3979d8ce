// The process-wide ways a component reports a failure to a person: the
// modal error box and the diagnostic log file.
#pragma once

#include <functional>
#include <string>

namespace lumetra {

// The UI installs a handler that shows the box on its GUI thread and returns
// only when the user has closed it. Without a handler the text goes to
// standard error. Passing an empty function removes the handler.
using ErrorBoxHandler = std::function<void(const std::string& text)>;
void SetErrorBoxHandler(ErrorBoxHandler handler);
void ShowErrorBox(const std::string& text);

// The diagnostic log: $XDG_STATE_HOME/Lumetra/Lumetra.Net.Log (default
// ~/.local/state/Lumetra/Lumetra.Net.Log). The folder is created on demand.
std::string LogFilePath();
// Appends "<asctime local time> : <text>\r\n"; false when the file cannot be
// opened or written.
bool AppendLogLine(const std::string& text);

} // namespace lumetra
