/*
 * Builds the orders page in one string and serves the uploaded files it links to. Render reads the
 * orders, has the core fill in their prices and passes each through WriteOrder, WriteItems and
 * WriteUpload, which append to one shared stream; Html then adds the headers. Names, ids and other
 * text from orders and catalogue pass through Escape on their way into the stream, and new output
 * has to do the same. File answers the files/ links that WriteUpload writes.
 */
#include "LabPage.h"

#include "LabCore.h"
#include "Pricing.h"
#include "XmlNode.h"

#include <sstream>

namespace lumetra::lab::demo {

namespace {

// The classes open, confirmed and cancelled are matched against the order's state, which
// WriteOrder writes as a class name; a state without a rule here simply has no colour.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "section{border:1px solid #ccc;border-radius:6px;padding:0 1em 1em;margin:1em 0}"
    "table{border-collapse:collapse}td,th{padding:4px 8px;border-bottom:1px solid #eee;"
    "text-align:left;vertical-align:middle}td.n{text-align:right}"
    "img{max-width:120px;max-height:90px;border:1px solid #ddd}"
    ".open{color:#b60}.confirmed{color:#070}.cancelled{color:#a00}.muted{color:#777}";

std::string Escape(std::string_view text) {
    return XmlEscape(text);
}

std::string Money(std::int64_t hundredths, const std::string& currency) {
    // The sign is split off first, because division would lose it for small amounts: -5 / 100 is
    // 0. So -5 gives -0.05, and -1205 gives -12.05, with the zero put in front of a single-digit
    // remainder.
    std::string sign = hundredths < 0 ? "-" : "";
    std::int64_t value = hundredths < 0 ? -hundredths : hundredths;
    std::string cents = std::to_string(value % 100);
    return sign + std::to_string(value / 100) + "." + (cents.size() < 2 ? "0" : "") + cents + " " +
           Escape(currency);
}

// Sizes are rounded down to whole units: 1023 stays in bytes, 1536 reads 1 KB and 1572864 reads 1
// MB.
std::string Bytes(std::uint64_t size) {
    if (size >= 1024 * 1024) {
        return std::to_string(size / (1024 * 1024)) + " MB";
    }
    return size >= 1024 ? std::to_string(size / 1024) + " KB" : std::to_string(size) + " bytes";
}

// An order may name a service or product that the catalogue does not have; the id then stands in
// for the name.
std::string ProductName(const CatalogueService* service, int id) {
    const CatalogueProduct* product = service ? Catalogue::Product(*service, id) : nullptr;
    return product ? product->name : "product " + std::to_string(id);
}

void WriteUpload(std::ostream& out, const StoredItem& item) {
    if (!item.upload) {
        out << "<td class=muted>waiting for the image</td>";
        return;
    }
    const StoredUpload& u = *item.upload;
    // These endings must match the ones in File, which serves other files as downloads that an img
    // tag could not show. The comparison is case-sensitive.
    bool image = u.path.ends_with(".jpg") || u.path.ends_with(".png");
    out << "<td>";
    if (image) {
        // The link is relative, so it resolves under the page's own address only if that address
        // ends in a slash.
        out << "<a href=\"files/" << Escape(u.imgId) << "\"><img loading=lazy alt=\"\" src=\"files/"
            << Escape(u.imgId) << "\"></a><br>";
    }
    out << Escape(u.imgId) << ", " << Bytes(u.size);
    if (!u.originalName.empty()) {
        out << "<br><span class=muted>" << Escape(u.originalName) << "</span>";
    }
    out << "</td>";
}

void WriteItems(std::ostream& out, const StoredOrder& order, const CatalogueService* service) {
    out << "<table><tr><th>#</th><th>Product</th><th>Qty</th><th>Unit price</th><th>Price</th>"
           "<th>Image</th><th>File</th></tr>";
    for (const StoredItem& item : order.items) {
        // The unit price depends on the quantity of the product in the whole order, not in one
        // line. Two lines of 30 and 70 of the same product are both priced at the rate for 100.
        std::int64_t total = 0;
        for (const StoredItem& other : order.items) {
            total += other.productId == item.productId ? other.quantity : 0;
        }
        const CatalogueProduct* product =
            service ? Catalogue::Product(*service, item.productId) : nullptr;
        // A product missing from the catalogue shows a price of 0 and does not stop the page.
        std::int64_t unit = product ? Pricing::UnitPrice(*product, total) : 0;
        out << "<tr><td class=n>" << item.position << "</td><td>"
            << Escape(ProductName(service, item.productId)) << "</td><td class=n>" << item.quantity
            << "</td><td class=n>" << Money(unit, order.currency) << "</td><td class=n>"
            << Money(unit * item.quantity, order.currency) << "</td><td>"
            << Escape(item.displayName) << "<br><span class=muted>" << item.imageWidth << " x "
            << item.imageHeight << " pixels</span></td>";
        WriteUpload(out, item);
        out << "</tr>";
    }
    out << "</table>";
}

void WriteOrder(std::ostream& out, const LabContext& lab, const StoredOrder& order) {
    const CatalogueService* service = lab.catalogue.service(order.serviceId);
    const CatalogueDelivery* delivery =
        service ? Catalogue::Delivery(*service, order.deliveryId) : nullptr;
    // A delivery id that is unset or unknown to the service falls back to the service's default.
    // Without a service there is nothing to look in, and the page says so in words.
    if (delivery == nullptr && service != nullptr) {
        delivery = Catalogue::DefaultDelivery(*service);
    }
    const CataloguePayment* payment =
        service ? Catalogue::Payment(*service, order.paymentId) : nullptr;
    // The state is written twice, as the class that picks the colour and as the visible text.
    out << "<section><h2>Order " << Escape(order.id) << " <span class=\"" << Escape(order.state)
        << "\">" << Escape(order.state) << "</span></h2><p>"
        << Escape(service ? service->name : "unknown service") << " &middot; customer "
        << Escape(order.customerUserName) << " &middot; "
        << Escape(delivery ? delivery->name : "no delivery") << " &middot; "
        << Escape(payment ? payment->name : "no payment method chosen");
    if (!order.cardLast4.empty()) {
        out << " &middot; card ending " << Escape(order.cardLast4) << " ("
            << (order.cardVerified ? "verified" : "declined") << ")";
    }
    if (!order.promoCode.empty()) {
        out << " &middot; promotion " << Escape(order.promoCode);
    }
    out << "</p>";
    if (order.items.empty()) {
        out << "<p class=muted>No items yet.</p>";
    } else {
        WriteItems(out, order, service);
    }
    out << "<p>Delivery " << Money(order.deliveryPrice, order.currency) << " &middot; discount "
        << Money(order.promoDiscount, order.currency) << " &middot; <b>total "
        << Money(order.total, order.currency) << "</b></p>";
    // The upload figures are shown only once the order is confirmed.
    if (order.state == "confirmed") {
        out << "<p class=muted>Uploaded " << Bytes(order.uploadedBytes) << " of "
            << Bytes(order.originalBytes) << " in " << order.uploadMilliseconds << " ms.</p>";
    }
    out << "</section>";
}

// The policy forbids everything except images from the same server, needed for the previews, and
// inline styles, needed for kStyle. A script or an outside style sheet added to the page would be
// blocked until the policy names it.
Response Html(std::string body) {
    Response response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"},
                        {"Cache-Control", "no-store"},
                        {"X-Content-Type-Options", "nosniff"},
                        {"Content-Security-Policy",
                         "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'"}};
    response.body = std::move(body);
    return response;
}

} // namespace

Response LabPage::Render(const LabCore& core) {
    const LabContext& lab = core.lab();
    // The rows are read once, so the count in the heading and the list below come from the same
    // reading. Customers and sessions are read separately.
    std::vector<OrderRow> rows = lab.store.orders();
    std::ostringstream out;
    out << "<!DOCTYPE html><html><head><meta charset=utf-8><title>Lumetra demo lab</title><style>"
        << kStyle << "</style></head><body><h1>Lumetra demo lab</h1><p>Root server: http://"
        << Escape(lab.hostPort()) << "/ &middot; " << rows.size() << " orders &middot; "
        << lab.store.customers().size() << " customers &middot; " << lab.store.openSessions(NowMs())
        << " open sessions. Reload to see new orders.</p>";
    if (rows.empty()) {
        out << "<p class=muted>No orders yet.</p>";
    }
    // The heading counts all orders, but only the first kMaxOrdersShown, in the order the store
    // gives them, are priced and written.
    for (std::size_t i = 0; i < rows.size() && i < kMaxOrdersShown; ++i) {
        WriteOrder(out, lab, core.view(rows[i]));
    }
    out << "</body></html>\n";
    return Html(out.str());
}

Response LabPage::File(const LabContext& lab, const std::string& imgId) {
    // The id only looks up a stored upload. The path that is opened comes from that record and not
    // from the request.
    std::optional<StoredUpload> upload = lab.store.upload(imgId);
    if (!upload) {
        return Response::text(404, "Not Found", "no such file\n");
    }
    Response response;
    response.file = BodyFile::Open(upload->path);
    // The store may still know an upload whose file can no longer be opened, which gets its own
    // 404 text.
    if (!response.file) {
        return Response::text(404, "Not Found", "the file is gone\n");
    }
    // The type comes from the stored path's ending alone, and nosniff holds the browser to it.
    std::string type = upload->path.ends_with(".jpg")   ? "image/jpeg"
                       : upload->path.ends_with(".png") ? "image/png"
                                                        : "application/octet-stream";
    response.headers = {{"Content-Type", type},
                        {"Cache-Control", "no-store"},
                        {"X-Content-Type-Options", "nosniff"}};
    // The attachment header makes the browser save such a file instead of displaying it.
    if (type == "application/octet-stream") {
        response.headers.push_back({"Content-Disposition", "attachment"});
    }
    return response;
}

} // namespace lumetra::lab::demo
