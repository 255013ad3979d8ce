// The unfinished orders the user chose not to be offered again at start,
// each named by its service and order number. They live in the key's own
// values, so that a start in another language knows them too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <lumetra/Status.h>
#include <set>
#include <string>

namespace orbisend {

class DismissedOrders {
public:
    explicit DismissedOrders(std::filesystem::path keyFolder) : keyFolder_(std::move(keyFolder)) {}

    // "1:20261215-0042": the service's id, its order number.
    static std::string Name(std::int32_t serviceId, const std::string& number);

    std::set<std::string> Load() const;
    // Empty, the value goes.
    lumetra::HRESULT Save(const std::set<std::string>& dismissed) const;

private:
    std::filesystem::path keyFolder_;
};

} // namespace orbisend
