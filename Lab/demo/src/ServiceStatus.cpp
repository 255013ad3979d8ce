/*
 * Turns a service status number into the fixed English sentence sent beside it. One switch does
 * the whole job without any state, and the views it returns point at string literals, so they stay
 * valid for the whole run and nobody has to free them.
 */
#include "ServiceStatus.h"

namespace lumetra::lab::demo {

// Takes a plain int rather than the enum, so a number outside ServiceStatus is accepted and ends
// in the default case: 77, for example, gives "Error".
std::string_view StatusText(int status) {
    switch (status) {
    case kOk:
        return "OK";
    case kBadParameter:
        return "A parameter is missing or invalid.";
    case kUnsupportedVersion:
        return "This protocol version is not supported.";
    case kInvalidSession:
        return "The session is unknown, closed or expired.";
    case kLoginFailed:
        return "The account name or password is wrong.";
    case kUnknownService:
        return "The service is not offered.";
    case kLanguageNotOffered:
        return "The service does not offer this language.";
    // Leaves open whether the name or the password was wrong, as the text for kLoginFailed does.
    case kCustomerNotFound:
        return "The user name or password is wrong.";
    case kUserNameTaken:
        return "The user name is taken.";
    case kInvalidCustomer:
        return "The customer data is incomplete or invalid.";
    case kUnknownPromotion:
        return "The promotion code is not valid.";
    case kCountryNotServed:
        return "The service takes no customers from this country.";
    case kCustomerNotSignedIn:
        return "The customer has not signed in in this session.";
    case kUnknownOrder:
        return "The order is unknown.";
    case kOrderClosed:
        return "The order is already confirmed or cancelled.";
    case kUnknownProduct:
        return "The product is unknown.";
    case kUnknownDelivery:
        return "The delivery method is unknown.";
    case kUnknownPayment:
        return "The payment method is unknown or not chosen.";
    case kNoItems:
        return "The order has no items.";
    case kImagesMissing:
        return "Not every image of the order has arrived.";
    case kCardDeclined:
        return "The card was declined.";
    case kNotPaidByCard:
        return "The order is not paid by card.";
    case kCardNotVerified:
        return "The card has not been verified.";
    case kCardExpired:
        return "The card has expired.";
    case kMalformedBody:
        return "The form body is malformed.";
    case kBodyTooLarge:
        return "The form body is too large.";
    case kInternalError:
        return "The lab failed to carry the request out.";
    // SessionLogout also answers this for a session that has merely expired, not just for one that
    // was logged out.
    case kSessionAlreadyClosed:
        return "The session was already closed.";
    default:
        return "Error";
    }
}

} // namespace lumetra::lab::demo
