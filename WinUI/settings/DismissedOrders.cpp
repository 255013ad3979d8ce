#include "settings/DismissedOrders.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsNames.h"

#include <memory>
#include <sstream>

namespace orbisend {

std::string DismissedOrders::Name(std::int32_t serviceId, const std::string& number) {
    return std::to_string(serviceId) + ":" + number;
}

std::set<std::string> DismissedOrders::Load() const {
    std::set<std::string> dismissed;
    std::unique_ptr<SettingsKey> key;
    SettingsValue value;
    if (SettingsKey::Open(keyFolder_, &key) != lumetra::S_OK ||
        key->QueryValue(names::kDismissedOrders, &value) != lumetra::S_OK ||
        value.type != SettingsValueType::Text)
        return dismissed;
    std::istringstream lines(value.text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            dismissed.insert(line);
    return dismissed;
}

lumetra::HRESULT DismissedOrders::Save(const std::set<std::string>& dismissed) const {
    std::unique_ptr<SettingsKey> key;
    const lumetra::HRESULT hr = SettingsKey::Create(keyFolder_, &key);
    if (lumetra::Failed(hr))
        return hr;
    if (dismissed.empty()) {
        key->DeleteValue(names::kDismissedOrders);
    } else {
        std::string text;
        for (const std::string& name : dismissed)
            text += name + "\n";
        key->SetValue(names::kDismissedOrders, SettingsValue::FromText(std::move(text)));
    }
    return key->Flush();
}

} // namespace orbisend
