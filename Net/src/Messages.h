// The module's message catalogue: texts by id, loaded at the moment of a report.
#pragma once

namespace lumetra::net {

// The text of a message id, or nullptr when the catalogue has none.
const char* LoadMessage(int id);

enum MessageId : int {
    MSG_PRODUCT_TOKEN = 101,
    MSG_NODE_NOT_FOUND = 16384,
    MSG_NOT_OPEN = 16385,
    MSG_CANNOT_CREATE_REQUEST = 16386,
    MSG_INVALID_COUNTRY_CODE = 16387,
    MSG_NOT_LOGGED_IN = 16388,
    MSG_ALREADY_LOGGED_IN = 16389,
    MSG_OUT_OF_MEMORY = 16403,
    MSG_XML_PARSE_ERROR = 16404,
    MSG_UPLOAD_IN_PROGRESS = 16405,
    MSG_NO_CONNECTION = 16774,
    MSG_NO_PROMO_CODE = 16775,
    MSG_NO_DEFAULT_DELIVERY = 16786,
    MSG_NO_DEFAULT_LANGUAGE = 16787,
    MSG_LANGUAGE_NOT_FOUND = 16790,
    MSG_SERVICE_NOT_FOUND = 16791,
    MSG_DELIVERY_NOT_FOUND = 16792,
    MSG_PAYMENT_NOT_FOUND = 16793,
    MSG_PRODUCT_NOT_FOUND = 16794,
    MSG_COUNTRY_NOT_FOUND = 16795,
    MSG_NO_COUNTRY = 16796,
    MSG_PRODUCT_GROUP_NOT_FOUND = 16799,
    MSG_NO_PRODUCT_GROUP_FILTER = 16800,
    MSG_NO_DEFAULT_PRODUCT = 16801,
};

} // namespace lumetra::net
