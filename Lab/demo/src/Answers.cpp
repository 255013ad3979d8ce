/*
 * Builds the service's XML answers and reads their outcome back: Ok and Refuse put a Status
 * element under the root they are given, and StatusOf finds that element again.
 */
#include "Answers.h"

#include <charconv>

namespace lumetra::lab::demo {

XmlNode Answers::Ok(std::string_view root) {
    XmlNode answer{std::string(root)};
    answer.add("Status", std::int64_t{kOk});
    return answer;
}

XmlNode Answers::Refuse(std::string_view root, int status, std::string detail) {
    XmlNode answer{std::string(root)};
    answer.add("Status", std::int64_t{status});
    // An empty detail falls back to the general text for the status.
    answer.add("StatusText", detail.empty() ? std::string(StatusText(status)) : std::move(detail));
    return answer;
}

std::optional<int> Answers::StatusOf(const XmlNode& answer) {
    const XmlNode* status = answer.child("Status");
    if (status == nullptr) {
        return std::nullopt;
    }
    // Stays 0 when the text does not start with a number or overflows int.
    int value = 0;
    const std::string& text = status->text();
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace lumetra::lab::demo
