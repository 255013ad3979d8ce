// Byte streams: a sequential stream reads and writes in order; a seekable
// stream adds a position and a size.
#pragma once

#include "ComPtr.h"

#include <cstdint>
#include <string>

namespace lumetra {

class ISequentialStream : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
    using Base = IUnknown;

    // Reads up to `size` bytes; fewer (or zero) at the end, with S_FALSE.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
};

enum class SeekOrigin { Set = 0, Current = 1, End = 2 };

class IStream : public ISequentialStream {
public:
    static constexpr IID kIID = MakeGuid("0000000C-0000-0000-C000-000000000046");
    using Base = ISequentialStream;

    virtual HRESULT Seek(std::int64_t move, SeekOrigin origin, std::uint64_t* position) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT GetSize(std::uint64_t* size) = 0;
};

// A growable stream in memory, optionally starting with `bytes` at position 0.
HRESULT CreateMemoryStream(IStream** stream, std::string bytes = {});

} // namespace lumetra
