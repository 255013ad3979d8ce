// One order as the user placed it, kept after the program ends: what was ordered, when, for
// how much, and how far it got. It holds no password and no card data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbisend {

// started: the service holds the order but not all of it arrived or it was not confirmed.
// Unknown: nobody knows whether the service placed it (its confirmation's answer was lost, or
// the service no longer holds it open); it may have been, so it is not to be ordered again
// before it was checked.
enum class OrderState { Unfinished, Confirmed, Cancelled, Unknown };

// "unfinished", "confirmed", "cancelled", "unknown": the names the history stores.
const char* OrderStateName(OrderState state);
std::optional<OrderState> OrderStateFromName(const std::string& name);

struct RecordRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RecordRect&) const = default;
};

struct PhotoRecord {
    std::string path; // the original photo
    // The copy the upload read for a photo on a memory card (kept in the window's working
    // folder while the items use it); empty for a photo read where it lies.
    std::string workingCopy;
    std::string clientImageId; // the name the service knows its print file by
    std::string displayName;
    std::int32_t productId = 0;
    std::string productName;
    std::int32_t quantity = 1;
    std::uint32_t width = 0, height = 0; // image pixels
    std::uint32_t quality = 0;           // the client's quality figure, 0..100
    bool whiteBorders = false;
    bool variableWidth = false;
    bool colorCorrection = false;
    // How far the user turned the photo clockwise: 0, 90, 180 or 270. Its size, clip and
    // canvas are those of the turned photo.
    std::int32_t rotation = 0;
    RecordRect clip;   // of the image, in its pixels
    RecordRect canvas; // the print canvas the clip is fitted onto
    // The image server answered this photo's upload with its own name for the file. The
    // service has no request that lists what it holds, so this is the client's only record.
    std::string serverImageName;
    std::int64_t acknowledgedMs = 0; // 0: not acknowledged

    bool acknowledged() const { return acknowledgedMs != 0; }
    // The file to read the photo from again: the original, else the working copy while it
    // lasts (the card is out); the original's path when neither is there.
    std::string file() const;
    bool operator==(const PhotoRecord&) const = default;
};

struct OrderRecord {
    std::int64_t id = 0; // the history's own key
    std::string number;  // the service's order number
    std::string root;    // the root server the order went to
    std::int32_t serviceId = 0;
    std::string serviceName;
    std::string language;     // the service language it was placed in
    std::string customerUser; // the customer account, empty for a guest
    // The password of an account the checkout created, sealed by the user's key (hexadecimal);
    // empty when the user signs in with a password of their own.
    std::string customerSecret;
    std::int64_t placedMs = 0; // milliseconds since 1970 UTC
    OrderState state = OrderState::Unfinished;
    std::int64_t total = 0; // ten-thousandths of the currency unit
    std::string currency;
    // The computer that placed it (ThisComputer()); the history fills it in when it is empty.
    // Empty in an order kept before the history named computers.
    std::string computer;
    std::vector<PhotoRecord> photos;

    std::int64_t prints() const;           // sum of the quantities
    std::size_t acknowledgedCount() const; // photos the image server took
};

// A turn as the history and the work area keep it: 0, 90, 180 or 270; any other stored
// value (a file edited by hand) counts as none.
std::int32_t NormalRotation(std::int64_t degrees);

// "2026-12-15T20:35:07Z"
std::string IsoTime(std::int64_t msSince1970);

} // namespace orbisend
