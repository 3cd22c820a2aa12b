// The .xls reading process: opens one workbook with freexl and writes its
// cell values as frames (XlsFrames.h) to the standard output. The library has
// read far outside its buffers on crafted files, so it runs here, in a process
// of its own under the limits the program sets, and never inside the program.
#include "platform/excel/XlsFrames.h"

#include <cerrno>
#include <cstdio>
#include <freexl.h>
#include <unistd.h>

namespace {

using namespace excel::xls;

// Frames gather here and leave in blocks. Every normal end of the process must call flush, or the
// frames still under the 64 KiB mark of send are lost.
std::string pending;

// A write may take only part of the buffer: of 65536 bytes it may accept 4096, and the loop goes
// on with the 61440 left.
void flush() {
    const char* p = pending.data();
    size_t left = pending.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        // With the output gone, no error frame could be delivered either, so the process ends at
        // once.
        if (n <= 0) _exit(3);
        p += n;
        left -= static_cast<size_t>(n);
    }
    pending.clear();
}

void send(Tag tag, const std::string& payload) {
    frame(pending, tag, payload);
    if (pending.size() >= 64 * 1024) flush();
}

// The failure travels in the frame, not in the exit status, so main returns this 0 as its own
// result. It flushes because main ends right after.
int fail(int code, Step step) {
    std::string p;
    putLe(p, static_cast<std::uint32_t>(code), 4);
    p.push_back(static_cast<char>(step));
    send(ErrorTag, p);
    flush();
    return 0;
}

// Starts a cell's payload; the caller appends the value. The sheet is not in it, so a cell belongs
// to the last SheetTag frame sent before it.
std::string cell(std::uint32_t row, std::uint16_t column, Kind kind) {
    std::string p;
    putLe(p, row, 4);
    putLe(p, column, 2);
    p.push_back(static_cast<char>(kind));
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const void* h = nullptr;
    const int rc = freexl_open(argv[1], &h);
    if (rc != FREEXL_OK) return fail(rc, OpenStep);
    unsigned int sheets = 0;
    const int info = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (info != FREEXL_OK) return fail(info, OpenStep);
    std::uint64_t cells = 0;
    for (unsigned int s = 0; s < sheets && s <= 0xffff; ++s) {
        const char* name = nullptr;
        freexl_get_worksheet_name(h, static_cast<unsigned short>(s), &name);
        send(SheetTag, name ? std::string(name) : std::string());
        // The library reads dimensions and cell values from the selected sheet, so this must come
        // before both.
        const int sel = freexl_select_active_worksheet(h, static_cast<unsigned short>(s));
        if (sel != FREEXL_OK) return fail(sel, SheetStep);
        unsigned int rows = 0;
        unsigned short columns = 0;
        const int dim = freexl_worksheet_dimensions(h, &rows, &columns);
        if (dim != FREEXL_OK) return fail(dim, DimensionsStep);
        // Checked before the loops, which would otherwise run over whatever size the file
        // declares. Code 0 equals FREEXL_OK, which tells a sheet over the limits from an error of
        // the library.
        if (rows > kMaxRows || columns > kMaxColumns) return fail(0, DimensionsStep);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
                std::string p;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    p = cell(r, c, IntCell);
                    // Widened with its sign: -5 goes out as 0xFFFFFFFFFFFFFFFB.
                    putLe(p,
                          static_cast<std::uint64_t>(static_cast<std::int64_t>(v.value.int_value)),
                          8);
                    break;
                case FREEXL_CELL_DOUBLE: {
                    p = cell(r, c, DoubleCell);
                    std::uint64_t bits = 0;
                    // Copies the bits without converting the number: 1.5 goes out as
                    // 0x3FF8000000000000.
                    std::memcpy(&bits, &v.value.double_value, sizeof bits);
                    putLe(p, bits, 8);
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const Kind k = v.type == FREEXL_CELL_DATE       ? DateCell
                                   : v.type == FREEXL_CELL_DATETIME ? DateTimeCell
                                   : v.type == FREEXL_CELL_TIME     ? TimeCell
                                                                    : TextCell;
                    p = cell(r, c, k);
                    if (v.value.text_value) p += v.value.text_value;
                    break;
                }
                // Moves on to the next column, not just out of the switch, so such a cell gets no
                // frame and is not counted in the end frame.
                default: continue;
                }
                send(CellTag, p);
                ++cells;
            }
        }
    }
    std::string end;
    putLe(end, sheets, 4);
    putLe(end, cells, 8);
    send(EndTag, end);
    flush();
    freexl_close(h);
    return 0;
}
