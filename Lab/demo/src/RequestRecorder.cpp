/*
 * Keeps the latest requests in a deque under one mutex. add() shortens a request before taking the
 * lock, charges its cost and drops the oldest entries until count and bytes fit. all() and of()
 * return copies, so a later add() cannot change what a caller holds.
 */
#include "RequestRecorder.h"

namespace lumetra::lab::demo {

namespace {

constexpr std::string_view kCut = "...";

void Shorten(std::string* text) {
    if (text->size() > RequestRecorder::kMaxValueBytes) {
        // A fresh string: cutting in place would keep the whole capacity.
        *text = RequestRecorder::Excerpt(*text);
    }
}

} // namespace

std::string RequestRecorder::Excerpt(std::string_view text) {
    if (text.size() <= kMaxValueBytes) {
        return std::string(text);
    }
    // Leaves room for the mark, so a cut text takes at most 1021 + 3 = 1024 bytes.
    std::size_t end = kMaxValueBytes - kCut.size();
    // Steps back while the first dropped byte is a UTF-8 continuation byte. A three-byte character
    // at 1020 to 1022 moves end from 1021 to 1020, which drops it whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    std::string excerpt;
    excerpt.reserve(end + kCut.size());
    excerpt.append(text.substr(0, end)).append(kCut);
    return excerpt;
}

void RequestRecorder::Summarize(LabRequest* request) {
    if (request->params.size() > kMaxParams) {
        request->params.resize(kMaxParams);
        // resize() alone keeps the old capacity, which Cost would still charge.
        request->params.shrink_to_fit();
    }
    for (auto& [name, value] : request->params) {
        Shorten(&name);
        Shorten(&value);
    }
    if (request->files.size() > kMaxFiles) {
        request->files.resize(kMaxFiles);
        request->files.shrink_to_fit();
    }
    for (LabRequest::FilePart& file : request->files) {
        Shorten(&file.name);
    }
    Shorten(&request->path);
    Shorten(&request->method);
}

std::size_t RequestRecorder::Cost(const LabRequest& request) {
    // Capacities, not sizes: what the strings really hold on to.
    std::size_t cost = sizeof(LabRequest) + request.script.capacity() + request.method.capacity() +
                       request.path.capacity() + request.fault.capacity();
    cost += request.params.capacity() * sizeof(request.params[0]);
    for (const auto& [name, value] : request.params) {
        cost += name.capacity() + value.capacity();
    }
    cost += request.files.capacity() * sizeof(LabRequest::FilePart);
    for (const LabRequest::FilePart& file : request.files) {
        cost += file.name.capacity();
    }
    return cost;
}

void RequestRecorder::add(LabRequest request) {
    Summarize(&request);
    {
        std::lock_guard lock(mutex_);
        request.sequence = ++sequence_;
        bytes_ += Cost(request);
        requests_.push_back(std::move(request));
        // The newest request stays even when it alone exceeds the byte budget. The count has no
        // such exception: a limit of 0 keeps nothing.
        while (requests_.size() > maxRequests_ || (bytes_ > maxBytes_ && requests_.size() > 1)) {
            bytes_ -= Cost(requests_.front());
            requests_.pop_front();
        }
    }
    added_.notify_all();
}

std::vector<LabRequest> RequestRecorder::all() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::vector<LabRequest> RequestRecorder::of(std::string_view script) const {
    std::lock_guard lock(mutex_);
    std::vector<LabRequest> found;
    for (const LabRequest& r : requests_) {
        if (r.script == script) {
            found.push_back(r);
        }
    }
    return found;
}

bool RequestRecorder::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts additions since the last clear(), not kept entries: with sequence_ 7 and clearedAt_
    // 5, a wait for 2 succeeds even if both were dropped.
    return added_.wait_for(lock, timeout, [&] { return sequence_ - clearedAt_ >= count; });
}

void RequestRecorder::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    bytes_ = 0;
    // The sequence runs on, so numbers stay unique across clears and only the base for waitFor
    // moves.
    clearedAt_ = sequence_;
}

std::size_t RequestRecorder::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace lumetra::lab::demo
