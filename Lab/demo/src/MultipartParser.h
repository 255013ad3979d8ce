// Reads a multipart/form-data body as it arrives, piece by piece, without holding it: text
// parts are kept up to a limit, within the lab's budget for bodies in memory; parts that carry
// a file name are written to spool files.
// Any malformation ends the parse with a problem; later input is then ignored, so a broken or
// hostile body costs neither memory nor a crash.
#pragma once

#include "MultipartForm.h"
#include "PartHeaders.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class MultipartParser {
public:
    struct Limits {
        std::size_t maxHeaderBytes = 8 * 1024; // one part's header block
        std::size_t maxTextBytes = 64 * 1024;  // one text part
        std::size_t maxTotalTextBytes = 16 * 1024 * 1024;
        std::size_t maxParts = 20000;
    };

    // Busy: the text parts would take the lab's budget beyond its limit.
    enum class Problem { None, Malformed, TooLarge, Storage, Busy };

    // `spoolFolder` takes the file parts; empty: file parts are read like text parts. `memory`
    // takes the bytes that text parts and part names hold; it goes with the form.
    MultipartParser(std::string boundary, std::string spoolFolder, Limits limits,
                    BodyMemory::Hold memory = {});
    MultipartParser(std::string boundary, std::string spoolFolder)
        : MultipartParser(std::move(boundary), std::move(spoolFolder), Limits{}) {}

    void feed(std::string_view data);
    // The body is complete: checks that it ended with the closing delimiter.
    void finish();

    Problem problem() const { return problem_; }
    const std::string& problemText() const { return problemText_; }
    std::uint64_t bytesSeen() const { return bytesSeen_; }
    // The parts read; call once, after finish().
    MultipartForm take();

private:
    enum class State { Preamble, AfterDelimiter, Headers, Content, Epilogue, Failed };

    void run();
    bool scanPreamble();
    bool scanAfterDelimiter();
    bool scanHeaders();
    bool scanContent();
    void startPart(PartHeaders headers);
    void emit(std::string_view data);
    bool keepText(std::string_view data);
    void endPart();
    void fail(Problem problem, std::string text);

    const std::string delimiter_; // CR LF "--" boundary
    const std::string spoolFolder_;
    const Limits limits_;
    State state_ = State::Preamble;
    Problem problem_ = Problem::None;
    std::string problemText_;
    std::string buffer_;
    std::size_t scanFrom_ = 0;
    std::uint64_t bytesSeen_ = 0;
    std::size_t parts_ = 0;
    std::size_t textBytes_ = 0;

    std::optional<PartHeaders> part_;
    std::string text_;
    std::optional<FilePart> file_;
    MultipartForm form_;
};

} // namespace lumetra::lab::demo
