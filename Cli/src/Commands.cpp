#include "Command.h"

namespace lumetra::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"countries", "[options]", "List the countries the service knows.", &CountriesOptions,
         &RunCountries},
        {"services", "[options]", "List the print services on offer.", &ServicesOptions,
         &RunServices},
        {"catalogue", "[options]",
         "Show a service's catalogue: products with print sizes and prices, delivery and payment.",
         &CatalogueOptions, &RunCatalogue},
        {"quote", "[options] PHOTO...",
         "Show how each photo prints on its product, its quality and an indicative price.",
         &QuoteOptions, &RunQuote},
        {"order",
         "[options] "
         "PHOTO[?product=ID&quantity=N&white-borders&color-correction&variable-width&rotate=DEG]"
         "...",
         "Place a whole order: customer, items, delivery, payment, upload and confirmation.",
         &OrderOptions, &RunOrder},
        {"orders", "[options]",
         "List the orders placed from this computer, with their state, prints and total.",
         &OrdersOptions, &RunOrders},
        {"resume", "[options] NUMBER",
         "Finish an unfinished order: upload the images the service lacks and confirm it.",
         &ResumeOptions, &RunResume},
        {"cancel", "[options] NUMBER",
         "Cancel an unfinished order on the service and in the order history.", &CancelOptions,
         &RunCancel},
        {"cameras", "[options]",
         "List the cameras and phones connected, numbered as camera:N/PATH photos name them.",
         &CamerasOptions, &RunCameras},
    };
    return commands;
}

} // namespace lumetra::cli
