// Helpers shared by the form-data encoder's tests.
#pragma once

#include "Messages.h"
#include "form/FormDataEncoder.h"
#include "lumetra/ErrorInfo.h"

#include <gtest/gtest.h>
#include <string>

namespace formtest {

using namespace lumetra;
using namespace lumetra::net;

inline constexpr const char* kBoundary = "-377183CE-";

inline ComPtr<CLumetraFormDataEncoder> MakeEncoder(const std::string& boundary = kBoundary) {
    return MakeObject<CLumetraFormDataEncoder>(boundary);
}

struct BodyRead {
    std::string body;
    HRESULT last = S_OK; // status of the read that stopped the loop
    int calls = 0;
};

// Reads in pieces of `chunk` bytes until a read fails or delivers nothing.
inline BodyRead ReadBody(ILumetraFormDataEncoder* encoder, ULONG chunk) {
    BodyRead result;
    std::string buffer(chunk, '\0');
    for (;;) {
        ULONG got = 0;
        result.last = encoder->Read(buffer.data(), chunk, &got);
        ++result.calls;
        result.body.append(buffer.data(), got);
        if (Failed(result.last) || got == 0)
            break;
    }
    return result;
}

// The whole body in one read of ContentLength bytes, as the request code reads it.
inline std::string ReadWhole(ILumetraFormDataEncoder* encoder) {
    LONG length = 0;
    EXPECT_EQ(encoder->get_ContentLength(&length), S_OK);
    std::string body(static_cast<std::size_t>(length), '\0');
    ULONG got = 0;
    EXPECT_EQ(encoder->Read(body.data(), static_cast<ULONG>(length), &got), S_OK);
    EXPECT_EQ(got, static_cast<ULONG>(length));
    body.resize(got);
    return body;
}

// A failure of the encoder: its status, the catalogue text as description
// and the encoder's registration as source.
inline void ExpectFailure(HRESULT actual, HRESULT expected, int messageId) {
    EXPECT_EQ(actual, expected);
    ErrorInfo info;
    ASSERT_EQ(GetErrorInfo(&info), S_OK);
    EXPECT_EQ(info.description, LoadMessage(messageId));
    EXPECT_EQ(info.source, "Lumetra.Net.FormDataEncoder.1");
    EXPECT_FALSE(info.iid.has_value());
    ClearErrorInfo();
}

inline std::string TextPartHeader(const std::string& name) {
    return "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n\r\n";
}

} // namespace formtest
