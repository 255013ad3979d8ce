/*
 * Parses a multipart/form-data body piece by piece as it arrives, keeping in buffer_ only what
 * cannot be decided yet. feed appends a piece and run steps through the states: preamble, then
 * delimiter, headers and content for each part, until the closing delimiter or a failure.
 * startPart chooses between spool file and text, emit adds content and endPart moves the part into
 * form_. After the last feed the caller must call finish, then check problem, and only then take
 * the form.
 */
#include "MultipartParser.h"

#include <algorithm>
#include <exception>

namespace lumetra::lab::demo {

namespace {

// Spaces and tabs may follow a delimiter before its line ends (RFC 2046 transport padding).
constexpr std::size_t kMaxPadding = 64;

} // namespace

// The line end before a boundary belongs to the delimiter, so a part's content ends before it and
// does not keep it.
MultipartParser::MultipartParser(std::string boundary, std::string spoolFolder, Limits limits,
                                 BodyMemory::Hold memory)
    : delimiter_("\r\n--" + boundary), spoolFolder_(std::move(spoolFolder)), limits_(limits),
      // The first delimiter may open the body: a virtual line end lets one search find it.
      buffer_("\r\n") {
    form_.memory = std::move(memory);
}

void MultipartParser::feed(std::string_view data) {
    // Bytes are counted even when they are ignored after the closing delimiter or a failure.
    bytesSeen_ += data.size();
    if (state_ == State::Epilogue || state_ == State::Failed) {
        return;
    }
    buffer_.append(data);
    run();
}

void MultipartParser::finish() {
    // Only Epilogue means a complete body. An earlier failure keeps its own problem.
    if (state_ != State::Epilogue && state_ != State::Failed) {
        fail(Problem::Malformed, "the body ends before its closing delimiter");
    }
}

MultipartForm MultipartParser::take() {
    // The form is moved out together with its hold on the body memory, so this can be called once.
    return std::move(form_);
}

void MultipartParser::run() {
    for (;;) {
        bool progressed = false;
        switch (state_) {
        case State::Preamble:
            progressed = scanPreamble();
            break;
        case State::AfterDelimiter:
            progressed = scanAfterDelimiter();
            break;
        case State::Headers:
            progressed = scanHeaders();
            break;
        case State::Content:
            progressed = scanContent();
            break;
        case State::Epilogue:
        case State::Failed:
            buffer_.clear();
            return;
        }
        // A scan that returns false waits for more bytes; buffer_ and state_ carry the position
        // over to the next feed.
        if (!progressed) {
            return;
        }
    }
}

bool MultipartParser::scanPreamble() {
    std::size_t at = buffer_.find(delimiter_);
    if (at == std::string::npos) {
        // The preamble is ignored; keep only what may begin a delimiter.
        if (buffer_.size() >= delimiter_.size()) {
            buffer_.erase(0, buffer_.size() - (delimiter_.size() - 1));
        }
        return false;
    }
    buffer_.erase(0, at + delimiter_.size());
    state_ = State::AfterDelimiter;
    return true;
}

bool MultipartParser::scanAfterDelimiter() {
    // Two bytes are needed to tell the closing "--" from a line end or padding.
    if (buffer_.size() < 2) {
        return false;
    }
    if (buffer_.compare(0, 2, "--") == 0) {
        state_ = State::Epilogue;
        return true;
    }
    std::size_t end = buffer_.find("\r\n");
    if (end == std::string::npos) {
        if (buffer_.size() > kMaxPadding) {
            fail(Problem::Malformed, "a delimiter line goes on after the boundary");
        }
        return buffer_.size() > kMaxPadding;
    }
    // The first character that is not padding must be the line end itself; anything before it
    // means the line holds more than the boundary.
    if (buffer_.find_first_not_of(" \t") < end) {
        fail(Problem::Malformed, "a delimiter line goes on after the boundary");
        return true;
    }
    buffer_.erase(0, end + 2);
    scanFrom_ = 0;
    state_ = State::Headers;
    return true;
}

bool MultipartParser::scanHeaders() {
    std::size_t blockEnd = 0;
    std::size_t consumed = 2; // a part without headers starts with the empty line
    if (!buffer_.starts_with("\r\n")) {
        std::size_t found = buffer_.find("\r\n\r\n", scanFrom_);
        if (found == std::string::npos) {
            // The last three bytes may be the start of the empty line that ends the headers, so
            // the next search begins there and does not repeat the rest.
            scanFrom_ = buffer_.size() >= 3 ? buffer_.size() - 3 : 0;
            if (buffer_.size() > limits_.maxHeaderBytes) {
                fail(Problem::Malformed, "a part's headers are too long");
                return true;
            }
            return false;
        }
        blockEnd = found;
        consumed = found + 4;
    }
    // The check above covers only headers whose end has not arrived; a block that came whole in
    // one piece is measured here.
    if (blockEnd > limits_.maxHeaderBytes) {
        fail(Problem::Malformed, "a part's headers are too long");
        return true;
    }
    PartHeaders headers;
    bool parsed = PartHeaders::Parse(std::string_view(buffer_).substr(0, blockEnd), &headers);
    // Parse reads a view into buffer_, so the bytes may go only after it has returned.
    buffer_.erase(0, consumed);
    scanFrom_ = 0;
    if (!parsed) {
        fail(Problem::Malformed, "a part has no valid Content-Disposition: form-data header");
        return true;
    }
    startPart(std::move(headers));
    return true;
}

bool MultipartParser::scanContent() {
    std::size_t at = buffer_.find(delimiter_);
    if (at == std::string::npos) {
        if (buffer_.size() >= delimiter_.size()) {
            // With a delimiter of 10 bytes and 100 bytes buffered, 91 are passed on and 9 stay,
            // since those 9 may begin a delimiter that the next piece completes.
            std::size_t safe = buffer_.size() - (delimiter_.size() - 1);
            emit(std::string_view(buffer_).substr(0, safe));
            buffer_.erase(0, safe);
        }
        return false;
    }
    emit(std::string_view(buffer_).substr(0, at));
    buffer_.erase(0, at + delimiter_.size());
    // emit may have failed. Going on would set the state back to AfterDelimiter and lose the
    // failure.
    if (state_ == State::Failed) {
        return true;
    }
    endPart();
    state_ = State::AfterDelimiter;
    return true;
}

void MultipartParser::startPart(PartHeaders headers) {
    if (++parts_ > limits_.maxParts) {
        return fail(Problem::TooLarge, "the body has too many parts");
    }
    // The names stay with the form as long as the values do, and count like them.
    std::size_t names = headers.name.size() + headers.fileName.size() + headers.contentType.size();
    if (textBytes_ + names > limits_.maxTotalTextBytes) {
        return fail(Problem::TooLarge, "the body's part names are too long");
    }
    // The body's own limits are checked before the shared budget, so TooLarge means that this body
    // can never fit, and Busy that it may fit later.
    if (!form_.memory.take(names)) {
        return fail(Problem::Busy, "the lab holds too many form bodies to take this one now");
    }
    textBytes_ += names;
    // Without a spool folder a part with a file name is kept as text and meets the text limits.
    if (headers.hasFileName && !spoolFolder_.empty()) {
        try {
            file_ = FilePart{headers.name, headers.fileName, headers.contentType,
                             SpoolFile(spoolFolder_)};
        } catch (const std::exception& e) {
            return fail(Problem::Storage, e.what());
        }
    }
    text_.clear();
    part_ = std::move(headers);
    state_ = State::Content;
}

void MultipartParser::emit(std::string_view data) {
    if (data.empty() || state_ == State::Failed) {
        return;
    }
    if (file_) {
        if (!file_->file.write(data)) {
            fail(Problem::Storage, "a file part could not be written to disk");
        }
        return;
    }
    // Both limits are checked before anything is appended: the first for this part, the second for
    // the names and texts of the whole body.
    if (text_.size() + data.size() > limits_.maxTextBytes ||
        textBytes_ + data.size() > limits_.maxTotalTextBytes) {
        return fail(Problem::TooLarge,
                    "the part \"" + part_->name + "\" is larger than a text part may be");
    }
    if (keepText(data)) {
        textBytes_ += data.size();
    }
}

// Appends to the text part, growing it within the part limit and the lab's budget; false when
// the budget had no room (the parse then failed).
bool MultipartParser::keepText(std::string_view data) {
    std::size_t needed = text_.size() + data.size();
    if (needed > text_.capacity()) {
        // Doubling, but never past the largest part: a part just under the limit would
        // otherwise hold twice its size.
        std::size_t grown = std::min(std::max(needed, 2 * text_.capacity()), limits_.maxTextBytes);
        if (!form_.memory.take(grown - text_.capacity())) {
            fail(Problem::Busy, "the lab holds too many form bodies to take this one now");
            return false;
        }
        std::string bigger;
        bigger.reserve(grown); // exactly this much: reserve() on a grown string would double
        bigger.append(text_);
        text_.swap(bigger);
    }
    text_.append(data);
    return true;
}

void MultipartParser::endPart() {
    if (file_) {
        file_->file.close();
        form_.files.push_back(std::move(*file_));
        file_.reset();
    } else {
        // The memory taken for the text stays charged to form_.memory, because the form now holds
        // the value.
        form_.fields.add(part_->name, std::move(text_));
        // A moved-from string has no certain content, so it is emptied before the next part uses
        // it.
        text_.clear();
    }
    part_.reset();
}

void MultipartParser::fail(Problem problem, std::string text) {
    // The first failure is the one reported; later ones are ignored.
    if (state_ == State::Failed) {
        return;
    }
    state_ = State::Failed;
    problem_ = problem;
    problemText_ = std::move(text);
    file_.reset();
    // Finished parts are dropped too, with their spool files and their hold on the memory, so a
    // failed body takes up no room while the rest of it arrives.
    form_ = {};
    text_.clear();
    text_.shrink_to_fit();
    buffer_.clear();
}

} // namespace lumetra::lab::demo
