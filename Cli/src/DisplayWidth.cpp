#include "DisplayWidth.h"

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <memory>
#include <type_traits>

namespace lumetra::cli {

namespace {

struct LocaleFree {
    void operator()(std::remove_pointer_t<locale_t>* locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// The C library's UTF-8 tables whatever locale the user runs in: names from the service
// are UTF-8 even under LANG=C.
locale_t Utf8Locale() {
    static const LocaleHandle locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr));
    return locale.get();
}

// Restores the thread's locale on every way out.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : saved_(locale ? uselocale(locale) : nullptr) {}
    ~ThreadLocale() {
        if (saved_)
            uselocale(saved_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t saved_;
};

} // namespace

std::size_t DisplayWidth(const std::string& utf8) {
    const locale_t locale = Utf8Locale();
    if (!locale)
        return utf8.size();
    ThreadLocale scope(locale);
    std::mbstate_t state{};
    std::size_t width = 0;
    const char* at = utf8.data();
    const char* end = at + utf8.size();
    while (at < end) {
        wchar_t c = 0;
        const std::size_t length = std::mbrtowc(&c, at, static_cast<std::size_t>(end - at), &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            // A byte that is no UTF-8 shows as one replacement sign.
            state = {};
            ++width;
            ++at;
            continue;
        }
        const int columns = wcwidth(c);
        width += columns > 0 ? static_cast<std::size_t>(columns) : 0;
        at += length == 0 ? 1 : length;
    }
    return width;
}

} // namespace lumetra::cli
