// A text file handed out in pieces of whole lines, read a block at a time, so that memory
// stays with the block, not the file. Portable core (no windows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "shell/FilePaths.h"
#include "shell/Parallel.h"
#include "shell/TestHooks.h"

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
    // Two buffers take turns: each block is read straight behind a room of `block` bytes,
    // where the bytes not taken from the block before go, so that the file's bytes are
    // copied only when what is left over outgrows that room (a line longer than a block).
    // Under Wine a copy of every byte cost as much as parsing the fast file's numbers.
    struct BUFFER {
        std::unique_ptr<char[]> BYTES;
        std::size_t GOT = 0;
        bool FAILED = false;
    } buffers[2];
    for (BUFFER& b : buffers) b.BYTES.reset(new char[2 * block]);   // not cleared: only bytes read or moved are used
    std::uint64_t read_so_far = 0;
    auto read_into = [&](BUFFER& b) {
        b.GOT = std::fread(b.BYTES.get() + block, 1, block, f);
        b.FAILED = b.GOT < block && std::ferror(f) != 0;
        read_so_far += b.GOT;
        if (FAIL_BLOCK_READS_AFTER_HOOK >= 0 && read_so_far > static_cast<std::uint64_t>(FAIL_BLOCK_READS_AFTER_HOOK))
            b.FAILED = true;
    };
    std::unique_ptr<BACKGROUND_JOB> reader;   // waited for on every path out, an exception of take's too
    read_into(buffers[0]);
    std::string long_rest;   // what is left over when it outgrows the room
    std::string_view rest;   // the bytes not yet taken, before the block just read
    std::uint64_t offset = 0;   // of rest's first byte
    for (int turn = 0;; turn ^= 1) {
        if (reader) {
            reader->WAIT();
            reader.reset();
        }
        BUFFER& now = buffers[turn];
        if (now.FAILED) return false;
        const bool at_end = now.GOT < block;
        char* const read = now.BYTES.get() + block;
        std::string_view bytes;
        if (rest.size() <= block) {
            char* const from = read - rest.size();
            if (!rest.empty()) std::memmove(from, rest.data(), rest.size());
            bytes = std::string_view(from, rest.size() + now.GOT);
        } else {
            if (rest.data() != long_rest.data()) long_rest.assign(rest);
            long_rest.append(read, now.GOT);
            bytes = long_rest;
        }
        if (!at_end) {
            BUFFER& next = buffers[turn ^ 1];
            if (block >= (std::size_t{1} << 16)) reader = std::make_unique<BACKGROUND_JOB>([&read_into, &next] { read_into(next); });
            else read_into(next);   // handing a small block to a worker would cost more than it saves
        }
        std::size_t whole = bytes.size();
        if (!at_end) {
            const std::size_t nl = bytes.rfind('\n');
            whole = nl == std::string_view::npos ? 0 : nl + 1;
        }
        std::size_t taken = whole == 0 ? 0 : take(bytes.substr(0, whole), offset, at_end);
        if (at_end) return true;
        if (taken > whole) taken = whole;
        rest = bytes.substr(taken);
        if (rest.data() >= long_rest.data() && rest.data() < long_rest.data() + long_rest.size()) {
            long_rest.erase(0, taken);   // stays in long_rest, whose bytes the next turn appends to
            rest = long_rest;
        }
        offset += taken;
    }
}
