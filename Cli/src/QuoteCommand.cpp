// quote: how each photo prints, its quality and an indicative price.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Json.h"
#include "MoneyText.h"
#include "PhotoArguments.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/PhotoPrices.h"

#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;

namespace {
constexpr int kQualityWarning = 75;

std::string PrintSizeText(const orbisend::IntSize& hundredthsOfMm) {
    return Format("%.1f x %.1f cm", hundredthsOfMm.cx / 1000.0, hundredthsOfMm.cy / 1000.0);
}
} // namespace

std::vector<OptionSpec> QuoteOptions() {
    auto specs = ConnectionOptionSpecs(true);
    for (auto& s : PhotoOptionSpecs())
        specs.push_back(s);
    return specs;
}

int RunQuote(const Arguments& args, Output& output) {
    std::vector<PhotoSpec> specs = ReadPhotoSpecs(args);
    ServiceSession session(ReadConnectionOptions(args, true));
    session.open();
    session.login();
    std::vector<PhotoPlan> plans = PlanPhotos(specs, session.connection());
    const std::string& currency = session.currency();

    Money sum;
    const std::vector<orbisend::PhotoPrice> prices = orbisend::PricePhotos(plans, &sum);

    Json photos = Json::array();
    bool anyLowQuality = false;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PhotoPlan& p = plans[i];
        const Money unit = prices[i].unit, price = prices[i].price;
        int share = p.geometry.PrintedSharePerMille();
        bool low = p.quality < kQualityWarning;
        anyLowQuality |= low;
        const auto& canvas = p.geometry.canvas;
        if (output.json) {
            photos.push(
                Json::object()
                    .set("file", p.photo.path)
                    .set("product", p.productId)
                    .set("productName", p.productName)
                    .set("quantity", p.photo.quantity)
                    .set("image", Json::array().push(p.width).push(p.height))
                    .set("printSize",
                         Json::array().push(p.geometry.printSize.cx).push(p.geometry.printSize.cy))
                    .set("canvas", Json::array()
                                       .push(canvas.right - canvas.left)
                                       .push(canvas.bottom - canvas.top))
                    .set("printedSharePerMille", share)
                    .set("quality", p.quality)
                    .set("unitPrice", MoneyAmount(unit))
                    .set("price", MoneyAmount(price)));
        } else {
            output.out << p.photo.path << "\n"
                       << Format("  product   %s (%d), %d print%s\n", p.productName.c_str(),
                                 p.productId, p.photo.quantity, p.photo.quantity == 1 ? "" : "s")
                       << "  print     " << PrintSizeText(p.geometry.printSize)
                       << Format(", canvas %d x %d px at %d dpi\n", canvas.right - canvas.left,
                                 canvas.bottom - canvas.top, p.geometry.optimalDpi)
                       << Format("  printed   %d.%d%% of the picture%s\n", share / 10, share % 10,
                                 p.photo.whiteBorders ? " (white borders)" : "")
                       << Format("  quality   %d/100%s\n", p.quality,
                                 low ? "  warning: the resolution is low for this print size" : "")
                       << "  price     " << MoneyText(price, currency) << " ("
                       << MoneyText(unit, currency) << " each)\n";
        }
    }
    if (output.json) {
        output.out << Json::object()
                          .set("currency", currency)
                          .set("photos", photos)
                          .set("total", MoneyAmount(sum))
                          .dump()
                   << "\n";
    } else {
        output.out << "\nIndicative total: " << MoneyText(sum, currency)
                   << " (without delivery; the service prices the order at checkout)\n";
        if (anyLowQuality)
            output.out << "Some photos have a quality under " << kQualityWarning << ".\n";
    }
    return 0;
}

} // namespace lumetra::cli
