#pragma once
// What the .xls reading process hands back to the program over its standard
// output: a run of frames, each a tag byte, a payload length (4 bytes, little
// endian) and the payload. Only cell values cross: the program checks every
// frame and takes nothing else from the process.
//
//   'S' a worksheet begins: its name in UTF-8
//   'C' a cell of the current worksheet: row (4 bytes), column (2 bytes), kind
//       (1 byte), then an integer (8 bytes), a double (8 bytes) or UTF-8 text
//   'E' the file could not be read: the reader's code (4 bytes, signed), then
//       the step that failed (1 byte)
//   'Z' the end: the number of worksheets (4 bytes) and of cells (8 bytes) sent
#include <cstdint>
#include <cstring>
#include <string>

namespace excel::xls {

enum Tag : char { SheetTag = 'S', CellTag = 'C', ErrorTag = 'E', EndTag = 'Z' };

enum Kind : std::uint8_t {
    IntCell = 1,
    DoubleCell = 2,
    TextCell = 3,
    DateCell = 4,
    DateTimeCell = 5,
    TimeCell = 6
};

enum Step : std::uint8_t { OpenStep = 1, SheetStep = 2, DimensionsStep = 3 };

// A BIFF8 sheet has at most 65536 rows and 256 columns.
constexpr std::uint32_t kMaxRows = 65536;
constexpr std::uint32_t kMaxColumns = 256;
constexpr std::uint32_t kHeaderBytes = 5;
// No name or text of a workbook comes near this; a longer payload is not ours.
constexpr std::uint32_t kMaxPayload = 1u << 20;

inline void putLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline std::uint64_t getLe(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline void frame(std::string& out, Tag tag, const std::string& payload) {
    out.push_back(static_cast<char>(tag));
    putLe(out, payload.size(), 4);
    out += payload;
}

} // namespace excel::xls
