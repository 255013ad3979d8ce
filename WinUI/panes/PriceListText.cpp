#include "PriceListText.h"

#include "orbisend/ordering/FormatMoney.h"

#include <QStringList>
#include <algorithm>
#include <lumetra/ComPtr.h>
#include <vector>

namespace orbisend {

using lumetra::ComPtr;
using lumetra::LONG;
using lumetra::Money;

namespace {

struct Level {
    LONG from = 0;
    Money price;
};

// `levels` can hold entries even when this returns false; the caller then drops them. A product
// without levels succeeds with an empty vector.
bool ReadLevels(lumetra::net::ILumetraProduct* product, std::vector<Level>* levels) {
    ComPtr<lumetra::net::ILumetraPriceQuantityBreaksCollection> breaks;
    LONG count = 0;
    if (lumetra::Failed(product->get_PriceQuantityBreaks(breaks.GetAddressOf())) || !breaks ||
        lumetra::Failed(breaks->get_Count(&count)))
        return false;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<lumetra::net::ILumetraPriceQuantityBreak> level;
        Level entry;
        if (lumetra::Failed(breaks->get_Item(i, level.GetAddressOf())) || !level ||
            lumetra::Failed(level->get_Break(&entry.from)) ||
            lumetra::Failed(level->get_Price(&entry.price)))
            return false;
        levels->push_back(entry);
    }
    // A range "from..to" only reads right when the levels ascend.
    std::stable_sort(levels->begin(), levels->end(),
                     [](const Level& a, const Level& b) { return a.from < b.from; });
    return true;
}

} // namespace

QString PriceListText(lumetra::net::ILumetraProduct* product, const std::string& currency) {
    Money unitPrice;
    std::vector<Level> levels;
    if (!product || lumetra::Failed(product->get_UnitPrice(&unitPrice)) ||
        !ReadLevels(product, &levels))
        return {};

    QStringList lines;
    auto range = [&](LONG from, LONG to, Money price) {
        lines
            << QStringLiteral("%1..%2 -- %3\n").arg(from).arg(to).arg(FormatMoney(price, currency));
    };
    auto onwards = [&](LONG from, Money price) {
        lines << QStringLiteral("%1+ -- %2\n").arg(from).arg(FormatMoney(price, currency));
    };
    // A first level at 1 (as services often send) covers the unit price
    // itself; a line "1..0" would make no sense.
    if (levels.empty())
        onwards(1, unitPrice);
    else if (levels.front().from > 1)
        range(1, levels.front().from - 1, unitPrice);
    // A level ends one below the next: with 50 and 100, the first gives "50..99" and the last
    // "100+". Of levels with the same start the last one read is shown, as stable_sort keeps their
    // order and the earlier ones fail the > test.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i + 1 == levels.size())
            onwards(levels[i].from, levels[i].price);
        else if (levels[i + 1].from > levels[i].from)
            range(levels[i].from, levels[i + 1].from - 1, levels[i].price);
    }

    QString text;
    // The newline counts towards the limit too.
    for (const QString& line : lines) {
        if (text.size() + line.size() > kPriceListMaxChars)
            break;
        text += line;
    }
    return text;
}

} // namespace orbisend
