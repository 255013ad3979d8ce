// Incremental decoder of the chunked transfer coding: takes the body's bytes in pieces of any
// size and gives back the data, the trailer fields, and where the body ended.
#pragma once

#include "lumetra/lab/Header.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

class ChunkedDecoder {
public:
    // Takes bytes from the front of `input` up to the end of the body and appends the chunk
    // data to `out`; returns how many bytes it took. After the body ends (done()) it takes
    // nothing more, so the rest of `input` belongs to the next request. After a syntax error
    // (failed()) it takes nothing more either.
    std::size_t feed(std::string_view input, std::string* out);

    bool done() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    const std::string& error() const { return error_; }
    const std::vector<Header>& trailers() const { return trailers_; }

private:
    enum class State { Size, Data, DataEnd, Trailer, Done, Failed };

    bool takeLineChar(char c, std::size_t limit);
    void onSizeLine();
    void onDataEnd();
    void onTrailerLine();
    void fail(std::string why);

    State state_ = State::Size;
    std::string line_;
    bool lineComplete_ = false;
    std::uint64_t chunkLeft_ = 0;
    std::size_t trailerBytes_ = 0;
    std::vector<Header> trailers_;
    std::string error_;
};

} // namespace lumetra::lab
