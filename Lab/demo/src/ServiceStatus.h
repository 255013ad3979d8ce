// The service statuses the lab answers in the Status node of its documents, and their texts
// (sent beside the status as StatusText, for people reading a log).
#pragma once

#include <string_view>

namespace lumetra::lab::demo {

enum ServiceStatus : int {
    kOk = 0,
    kBadParameter = 1,        // a parameter is missing, not a number, too long or out of range
    kUnsupportedVersion = 2,  // GetServer for another protocol version
    kInvalidSession = 10,     // unknown, closed or expired session
    kLoginFailed = 11,        // unknown service account or wrong password
    kUnknownService = 12,     // the service is not offered to this OEM id
    kLanguageNotOffered = 13, // the service has no such language
    kCustomerNotFound = 20,   // unknown user name or wrong password
    kUserNameTaken = 21,
    kInvalidCustomer = 22, // a required customer field is empty or invalid
    kUnknownPromotion = 23,
    kCountryNotServed = 24,    // the service takes no customers from this country
    kCustomerNotSignedIn = 25, // the order's customer was not found or created in this session
    kUnknownOrder = 30,
    kOrderClosed = 31, // confirmed or cancelled
    kUnknownProduct = 32,
    kUnknownDelivery = 33,
    kUnknownPayment = 34, // unknown, or none chosen when the order is confirmed
    kNoItems = 35,
    kImagesMissing = 36, // ConfirmOrder before every item's image arrived
    kCardDeclined = 40,
    kNotPaidByCard = 41,
    kCardNotVerified = 42,
    kCardExpired = 50,
    kMalformedBody = 60, // not a well-formed multipart/form-data body
    kBodyTooLarge = 61,  // a text part, or the number of parts, over the limit
    kInternalError = 99,
    kSessionAlreadyClosed = 100,
};

std::string_view StatusText(int status);

} // namespace lumetra::lab::demo
