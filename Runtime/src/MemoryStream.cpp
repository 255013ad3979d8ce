/*
 * Implements a stream over a string it owns, with one position shared by reads and writes. Seek
 * may put that position past the end, and SetSize may shrink the data beneath it. Read then finds
 * nothing, while Write extends the string up to the position first. Failures come back as HRESULT
 * values, and growth errors are caught here instead of leaving as exceptions.
 */
#include "lumetra/Object.h"
#include "lumetra/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lumetra {

namespace {

class CMemoryStream final : public Object<CMemoryStream, IStream> {
public:
    explicit CMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        if (!buffer && size > 0)
            return E_POINTER;
        // Tested before subtracting, since a position past the end would wrap the unsigned
        // difference.
        std::uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        ULONG n = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (read)
            *read = n;
        // A short read is S_FALSE: with 10 bytes, position 8 and size 4, two bytes are copied.
        return n == size ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
        if (!buffer && size > 0)
            return E_POINTER;
        try {
            // resize fills a gap with zeros: 3 bytes, position 5 and size 2 give 7 bytes, with
            // indexes 3 and 4 zero.
            if (position_ + size > bytes_.size())
                bytes_.resize(position_ + size);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (size > 0)
            std::memcpy(bytes_.data() + position_, buffer, size);
        position_ += size;
        if (written)
            *written = size;
        return S_OK;
    }

    HRESULT Seek(std::int64_t move, SeekOrigin origin, std::uint64_t* position) override {
        std::int64_t base = 0;
        switch (origin) {
        case SeekOrigin::Set:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = static_cast<std::int64_t>(position_);
            break;
        case SeekOrigin::End:
            base = static_cast<std::int64_t>(bytes_.size());
            break;
        default:
            return E_INVALIDARG;
        }
        std::int64_t target;
        // The position changes only after this check, so a refused move leaves it where it was.
        if (__builtin_add_overflow(base, move, &target) || target < 0)
            return E_INVALIDARG;
        position_ = static_cast<std::uint64_t>(target);
        if (position)
            *position = position_;
        return S_OK;
    }

    HRESULT SetSize(std::uint64_t size) override {
        if (size > std::numeric_limits<std::size_t>::max() / 2)
            return E_OUTOFMEMORY;
        try {
            bytes_.resize(size);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT GetSize(std::uint64_t* size) override {
        if (!size)
            return E_INVALIDARG;
        *size = bytes_.size();
        return S_OK;
    }

private:
    std::string bytes_;
    std::uint64_t position_ = 0;
};

} // namespace

HRESULT CreateMemoryStream(IStream** stream, std::string bytes) {
    return CreateObject<CMemoryStream>(stream, std::move(bytes));
}

} // namespace lumetra
