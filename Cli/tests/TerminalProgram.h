// The lumetra program on a terminal of its own (a pseudo-terminal it has as its controlling
// one), driven as a person types: wait for a prompt, type an answer, read all it showed.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

class TerminalProgram {
public:
    TerminalProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment);
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    // Reads until `text` shows after what earlier waits matched; false at the limit or when
    // the program ended without showing it.
    bool waitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
    void type(const std::string& text);
    // Reads to the end and returns the exit code: 128 + the signal for one that ended it, -1
    // when the program had to be killed at the limit.
    int finish(std::chrono::seconds limit = std::chrono::seconds(120));
    // All the terminal showed, the echo of what was typed included.
    const std::string& transcript() const { return transcript_; }
    // Whether the terminal echoed what is typed when the program left it.
    bool echoesAtEnd() const { return echoesAtEnd_; }

private:
    // False once the terminal is closed.
    bool readSome(int timeoutMs);

    int pid_ = -1;
    int terminal_ = -1;
    std::string transcript_;
    std::size_t seen_ = 0;
    bool echoesAtEnd_ = false;
};
