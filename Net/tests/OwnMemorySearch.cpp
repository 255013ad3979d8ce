#include "OwnMemorySearch.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string.h>

namespace lumetra::net {

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

struct Mapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string perms;
    std::string name; // path, [heap], [stack] or empty
    std::string line;
    bool dontDump = false;
};

std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        if (line.starts_with("VmFlags:")) {
            if (!mappings.empty())
                mappings.back().dontDump = line.find(" dd") != std::string::npos;
            continue;
        }
        if (line.empty() || !std::isxdigit(static_cast<unsigned char>(line[0])) ||
            line.find('-') == std::string::npos || line.find(':') < line.find(' '))
            continue;
        Mapping m;
        std::istringstream fields(line);
        char dash = 0;
        std::string offset, device, inode;
        fields >> std::hex >> m.begin >> dash >> m.end >> m.perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, m.name);
        m.line = line;
        mappings.push_back(m);
    }
    return mappings;
}

bool Read(std::FILE* mem, std::uintptr_t at, void* into, std::size_t size) {
    return fseeko(mem, static_cast<off_t>(at), SEEK_SET) == 0 &&
           std::fread(into, 1, size, mem) == size;
}

// The glibc chunk of the main heap that holds `address`: its user block and
// whether the allocator counts it as handed out (or cached for reuse).
std::string HeapChunkOf(std::FILE* mem, const Mapping& heap, std::uintptr_t address) {
    std::uintptr_t chunk = heap.begin;
    while (chunk + 16 <= heap.end) {
        std::uint64_t size = 0;
        if (!Read(mem, chunk + 8, &size, sizeof size))
            break;
        std::uintptr_t next = chunk + (size & ~std::uint64_t{7});
        if (next <= chunk || next > heap.end)
            break;
        if (address >= chunk && address < next) {
            std::uint64_t nextSize = 1;
            if (next + 16 <= heap.end)
                Read(mem, next + 8, &nextSize, sizeof nextSize);
            std::ostringstream out;
            out << "heap block 0x" << std::hex << chunk + 16 << std::dec << " of "
                << (next - chunk - 8) << " bytes at +" << (address - chunk - 16) << ", "
                << (next + 16 > heap.end  ? "top of the heap"
                    : (nextSize & 1) != 0 ? "in use or cached by malloc"
                                          : "free");
            return out.str();
        }
        chunk = next;
    }
    return "heap, chunk not found";
}

std::string RegionOf(std::FILE* mem, const std::vector<Mapping>& mappings, std::size_t index,
                     std::uintptr_t address) {
    const Mapping& m = mappings[index];
    if (m.name == "[heap]")
        return HeapChunkOf(mem, m, address);
    if (!m.name.empty())
        return m.name;
    if (m.dontDump)
        return "anonymous, kept out of core dumps (secret text still alive)";
    const Mapping* before = index > 0 ? &mappings[index - 1] : nullptr;
    if (before && before->end == m.begin && before->perms.starts_with("---") &&
        before->end - before->begin <= (64u << 10))
        return "anonymous after a guard page (a thread stack)";
    if ((m.begin & ((64u << 20) - 1)) == 0)
        return "anonymous, 64 MiB aligned (a malloc arena of a thread)";
    if (before && !before->name.empty() && before->end == m.begin)
        return "anonymous after " + before->name + " (its bss)";
    return "anonymous (a large malloc block or a mapping of its own)";
}

// 64 bytes around the copy, printable ones as they are, the copy as '#'.
std::string Around(std::FILE* mem, const Mapping& m, std::uintptr_t at, std::size_t size) {
    std::uintptr_t from = std::max(m.begin, at > 24 ? at - 24 : 0);
    std::uintptr_t to = std::min(m.end, at + size + (64 - 24 - std::min<std::size_t>(size, 40)));
    std::string bytes(to - from, '\0');
    if (!Read(mem, from, bytes.data(), bytes.size()))
        return "?";
    std::string shown;
    for (std::uintptr_t p = from; p < to; ++p) {
        unsigned char c = static_cast<unsigned char>(bytes[p - from]);
        shown += p >= at && p < at + size ? '#' : (c >= 0x20 && c < 0x7F ? char(c) : '.');
    }
    explicit_bzero(bytes.data(), bytes.size());
    return shown;
}

} // namespace

std::vector<std::string> FindInOwnMemory(const std::vector<unsigned char>& masked) {
    std::vector<std::string> found;
    File mem(std::fopen("/proc/self/mem", "rb"));
    if (!mem)
        return {"cannot open /proc/self/mem"};
    std::setvbuf(mem.get(), nullptr, _IONBF, 0);
    std::vector<Mapping> mappings = ReadMappings();
    std::vector<unsigned char> chunk(1 << 20);
    const auto own = reinterpret_cast<std::uintptr_t>(chunk.data());
    for (std::size_t index = 0; index < mappings.size(); ++index) {
        const Mapping& m = mappings[index];
        if (m.perms[0] != 'r' || m.name == "[vvar]" || m.name == "[vsyscall]")
            continue;
        for (std::uintptr_t at = m.begin; at < m.end; at += chunk.size() - masked.size()) {
            std::size_t want = std::min<std::uintptr_t>(chunk.size(), m.end - at);
            if (fseeko(mem.get(), static_cast<off_t>(at), SEEK_SET) != 0)
                break;
            std::size_t got = std::fread(chunk.data(), 1, want, mem.get());
            for (std::size_t i = 0; i + masked.size() <= got; ++i) {
                std::size_t j = 0;
                while (j < masked.size() && (chunk[i + j] ^ kSearchMask) == masked[j])
                    ++j;
                // The search's own buffer holds what it read last.
                if (j < masked.size() || (at + i >= own && at + i < own + chunk.size()))
                    continue;
                std::ostringstream out;
                out << m.line << " | +0x" << std::hex << (at + i - m.begin) << std::dec << " | "
                    << RegionOf(mem.get(), mappings, index, at + i) << " | "
                    << Around(mem.get(), m, at + i, masked.size());
                found.push_back(out.str());
            }
            if (got < want || at + want >= m.end)
                break;
        }
    }
    explicit_bzero(chunk.data(), chunk.size());
    return found;
}

} // namespace lumetra::net
