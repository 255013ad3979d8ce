// quote: how each photo prints, its quality and an indicative price.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "Json.h"
#include "MoneyText.h"
#include "PhotoArguments.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/PhotoPrices.h"
#include "orbisend/ordering/PrintSizeText.h"
#include "orbisend/ordering/QualityIndicator.h"

#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;

std::vector<OptionRule> QuoteOptions() {
    auto options = ConnectionOptionRules(true);
    for (auto& s : PhotoOptionRules())
        options.push_back(s);
    return options;
}

int RunQuote(const Arguments& args, Output& output) {
    std::vector<PhotoChoice> choices = ReadPhotoChoices(args);
    ServiceSession session(ReadConnectionOptions(args, true));
    session.open();
    session.login();
    // Every photo that can be read is quoted; those that cannot are named afterwards, and
    // the run ends with a failure.
    std::vector<PhotoPlan> plans;
    std::vector<std::string> unreadable;
    for (const PhotoChoice& choice : choices) {
        try {
            for (PhotoPlan& plan : orbisend::PlanPhotos({choice}, session.connection()))
                plans.push_back(std::move(plan));
        } catch (const orbisend::OrderFailure& e) {
            if (e.kind() != orbisend::FailureKind::Photo)
                throw;
            unreadable.push_back(e.what());
        }
    }
    if (plans.empty() && !unreadable.empty())
        throw CliError(unreadable.front());
    const std::string& currency = session.currency();

    Money sum;
    const std::vector<orbisend::PhotoPrice> prices = orbisend::PricePhotos(plans, &sum);

    Json photos = Json::array();
    bool anyLowQuality = false;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PhotoPlan& p = plans[i];
        const Money unit = prices[i].unit, price = prices[i].price;
        int share = p.geometry.PrintedSharePerMille();
        const bool low = orbisend::QualityIndicator::IsLowResolution(p.quality);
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
                       << "  print     " << orbisend::PrintSizeText(p.geometry.printSize)
                       << Format(", canvas %d x %d px at %d dpi\n", canvas.right - canvas.left,
                                 canvas.bottom - canvas.top, p.geometry.optimalDpi)
                       << Format("  printed   %d.%d%% of the picture%s\n", share / 10, share % 10,
                                 p.photo.whiteBorders ? " (white borders)" : "")
                       << Format("  quality   %d/100\n", p.quality)
                       << (low ? std::string("  warning   ") +
                                     orbisend::QualityIndicator::kLowResolutionExplanation + "\n"
                               : std::string())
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
            output.out << "Some photos have too few pixels for their print sizes.\n";
    }
    for (const std::string& problem : unreadable)
        output.err << "lumetra: not quoted: " << problem << "\n";
    return unreadable.empty() ? 0 : 1;
}

} // namespace lumetra::cli
