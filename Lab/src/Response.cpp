/*
 * Builders for common scripted responses, each setting its own Content-Type and taking over the
 * strings passed in.
 */
#include "lumetra/lab/Response.h"

namespace lumetra::lab {

// Status and reason keep the defaults of Response, unlike in text().
Response Response::xml(std::string body) {
    Response response;
    response.headers.push_back({"Content-Type", "text/xml; charset=utf-8"});
    response.body = std::move(body);
    return response;
}

Response Response::text(int status, std::string reason, std::string body) {
    Response response;
    response.status = status;
    response.reason = std::move(reason);
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    response.body = std::move(body);
    return response;
}

} // namespace lumetra::lab
