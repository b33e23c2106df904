// A text file handed out in pieces of whole lines, read a block at a time, so that memory
// stays with the block, not the file. Portable core (no windows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "shell/FilePaths.h"
#include "shell/Parallel.h"

// Reads the file at path in blocks of about `block` bytes and hands its bytes out in
// pieces of whole lines, so that memory stays with the block, not the file:
// take(bytes, offset, at_end) gets everything not yet taken up to the last line end read
// (all the rest at the end of the file), offset being where bytes begin in the file, and
// returns how much of it it took; the rest comes again at the front of the next piece.
// A large block's successor is read while take works on it. False when the file cannot
// be opened or a read fails.
template <class TAKE>
bool READ_LINE_BLOCKS(const std::string& path, std::size_t block, TAKE take) {
    std::FILE* f = OPEN_FILE(path, "rb");
    if (!f) return false;
    struct CLOSE_FILE {
        std::FILE* f;
        ~CLOSE_FILE() { std::fclose(f); }
    } close_file{f};
    std::unique_ptr<char[]> ahead(new char[block]);
    std::size_t ahead_got = 0;
    bool ahead_failed = false;
    std::unique_ptr<BACKGROUND_JOB> reader;   // waited for on every path out, an exception of take's too
    auto read_ahead = [&] {
        ahead_got = std::fread(ahead.get(), 1, block, f);
        ahead_failed = ahead_got < block && std::ferror(f) != 0;
    };
    read_ahead();
    std::string buf;
    std::uint64_t offset = 0;   // of buf's first byte
    for (;;) {
        if (reader) {
            reader->WAIT();
            reader.reset();
        }
        if (ahead_failed) return false;
        const bool at_end = ahead_got < block;
        buf.append(ahead.get(), ahead_got);
        if (!at_end) {
            if (block >= (std::size_t{1} << 16)) reader = std::make_unique<BACKGROUND_JOB>(read_ahead);
            else read_ahead();   // handing a small block to a worker would cost more than it saves
        }
        std::size_t whole = buf.size();
        if (!at_end) {
            const std::size_t nl = buf.rfind('\n');
            whole = nl == std::string::npos ? 0 : nl + 1;
        }
        std::size_t taken = whole == 0 ? 0 : take(std::string_view(buf.data(), whole), offset, at_end);
        if (at_end) return true;
        if (taken > whole) taken = whole;
        buf.erase(0, taken);
        offset += taken;
    }
}
