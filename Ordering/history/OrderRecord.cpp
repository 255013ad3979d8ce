#include "orbisend/ordering/OrderRecord.h"

#include <ctime>
#include <filesystem>

namespace orbisend {

const char* OrderStateName(OrderState state) {
    switch (state) {
    case OrderState::Confirmed:
        return "confirmed";
    case OrderState::Cancelled:
        return "cancelled";
    case OrderState::Unknown:
        return "unknown";
    case OrderState::Unfinished:
        break;
    }
    return "unfinished";
}

std::optional<OrderState> OrderStateFromName(const std::string& name) {
    for (OrderState s : {OrderState::Unfinished, OrderState::Confirmed, OrderState::Cancelled,
                         OrderState::Unknown})
        if (name == OrderStateName(s))
            return s;
    return std::nullopt;
}

std::string PhotoRecord::file() const {
    std::error_code ec;
    if (!workingCopy.empty() && !std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::is_regular_file(workingCopy, ec))
        return workingCopy;
    return path;
}

std::int64_t OrderRecord::prints() const {
    std::int64_t sum = 0;
    for (const PhotoRecord& p : photos)
        sum += p.quantity;
    return sum;
}

std::size_t OrderRecord::acknowledgedCount() const {
    std::size_t n = 0;
    for (const PhotoRecord& p : photos)
        n += p.acknowledged() ? 1 : 0;
    return n;
}

std::int32_t NormalRotation(std::int64_t degrees) {
    return degrees == 90 || degrees == 180 || degrees == 270 ? static_cast<std::int32_t>(degrees)
                                                             : 0;
}

std::string IsoTime(std::int64_t msSince1970) {
    std::time_t seconds = static_cast<std::time_t>(msSince1970 / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace orbisend
