// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA card: four 64 KiB planes, sequencer, graphics controller, attribute
// controller, input status 1, DAC, and the video BIOS (int 10h). The picture the host
// shows is planes -> colour number -> attribute palette -> DAC -> RGB.
#include <cstring>

#include "platform/pc_internal.h"

namespace {

// One byte offset covers eight neighbouring pixels, each plane giving one bit of their colour
// numbers, with bit 7 leftmost. Rows are 80 bytes apart, so pixel (10, 2) is bit 5 of offset 161.
uint8_t g_plane[4][65536];
// Loaded by reads of video memory and consumed by write_byte. A masked write keeps the
// neighbouring pixels only if the same offset was read just before.
uint8_t g_latch[4];
uint8_t g_seq_index = 0;
uint8_t g_seq[8];
uint8_t g_gc_index = 0;
uint8_t g_gc[9];
bool g_attr_flip = false;  // false: next 3C0h write is an index
// Bit 5 doubles as the display switch: while it is clear, pc_host_colour_rgb returns black for
// every colour.
uint8_t g_attr_index = 0x20;
uint8_t g_attr[0x15];
uint8_t g_dac[256][3];
uint8_t g_dac_write = 0, g_dac_read = 0, g_dac_wcomp = 0, g_dac_rcomp = 0;
uint8_t g_dac_state = 0;  // 3C7h read: 0 read mode, 3 write mode
uint8_t g_pel_mask = 0xFF;
uint8_t g_mode = 0x03;
uint8_t g_display_code = 0x08;
// Raised when planes, palette or DAC may have changed, so equal values tell the host that none of
// these was touched. It can also rise without a visible difference.
uint64_t g_generation = 1;
bool g_have_status = false;
uint8_t g_last_status = 0;
// The frame whose retrace counts as over already; -1 matches no frame.
int64_t g_consumed_frame = -1;
bool g_irq = true;
// While false, the pc_vram_write functions drop their data. Reads still work and still load the
// latches.
bool g_drawing = true;
int g_tty_col = 0, g_tty_row = 0;  // the BIOS teletype's cursor in mode 12h

// Vertical retrace: the first part of every 60 Hz frame.
constexpr int64_t kRetraceClocks = PC_CLOCK_HZ / 60 / 14;
constexpr int64_t kRetraceStep = kRetraceClocks / 8;

// Rounds down, while frame_start rounds up, so frame_start(f) is the first clock for which
// frame_of gives f. With 100 clocks a second, frame 1 would start at clock 2: 2 * 60 / 100 is 1,
// but 1 * 60 / 100 is 0.
int64_t frame_of(int64_t t) { return t * 60 / PC_CLOCK_HZ; }
int64_t frame_start(int64_t f) { return (f * PC_CLOCK_HZ + 59) / 60; }

// When this holds, the latches have no influence on the result, so block writes may copy straight
// into the enabled planes.
bool fast_write() {
  // write mode 0, no set/reset, no rotate or logical function, bit mask FFh
  return (g_gc[5] & 3) == 0 && (g_gc[1] & 0x0F) == 0 && g_gc[3] == 0 && g_gc[8] == 0xFF;
}

// Reads g_mode for two of the attribute registers, so the mode has to be set first. It leaves the
// generation alone; set_mode raises it afterwards.
void load_bios_palette() {
  // Colour 6 goes to 14h rather than 06h: DAC entry 14h is (42, 21, 0), brown, where 06h would be
  // (42, 42, 0). Colours 8 to 15 use 38h to 3Fh, which add 21 to each component.
  static const uint8_t kAttr[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::memcpy(g_attr, kAttr, 16);
  g_attr[0x10] = g_mode == 0x12 ? 0x01 : 0x0C;
  g_attr[0x11] = 0x00;
  g_attr[0x12] = 0x0F;
  g_attr[0x13] = g_mode == 0x12 ? 0x00 : 0x08;
  g_attr[0x14] = 0x00;
  // The first 64 registers hold the 64 colours of the 6-bit rgbRGB scheme; above them
  // a grey ramp and a dim copy of the 16 base colours.
  for (int i = 0; i < 64; ++i) {
    g_dac[i][0] = uint8_t(((i & 4) ? 42 : 0) + ((i & 32) ? 21 : 0));
    g_dac[i][1] = uint8_t(((i & 2) ? 42 : 0) + ((i & 16) ? 21 : 0));
    g_dac[i][2] = uint8_t(((i & 1) ? 42 : 0) + ((i & 8) ? 21 : 0));
  }
  for (int i = 64; i < 256; ++i) {
    // Scales 0..191 to the DAC's 0..63: entry 64 gives 0, entry 160 gives 31 and entry 255 gives
    // 63.
    uint8_t v = uint8_t((i - 64) * 63 / 191);
    g_dac[i][0] = g_dac[i][1] = g_dac[i][2] = v;
  }
  // Bit 5 set turns the display on, and the cleared flip-flop makes the next 3C0h write an index,
  // whatever state the program left behind.
  g_attr_index = 0x20;
  g_attr_flip = false;
  g_pel_mask = 0xFF;
}

// Expects 03h or 12h. The register values set here satisfy fast_write, so a program that changes
// none of them gets the plain copy path.
void set_mode(uint8_t mode) {
  g_mode = mode;
  std::memset(g_seq, 0, sizeof g_seq);
  std::memset(g_gc, 0, sizeof g_gc);
  g_seq[2] = 0x0F;
  g_seq[4] = mode == 0x12 ? 0x06 : 0x02;
  g_gc[5] = mode == 0x12 ? 0x00 : 0x10;
  g_gc[6] = mode == 0x12 ? 0x05 : 0x0E;
  g_gc[7] = 0x0F;
  g_gc[8] = 0xFF;
  // Text mode is drawn from the text buffer, not from the planes, so their contents survive a
  // switch to mode 03h.
  if (mode == 0x12) std::memset(g_plane, 0, sizeof g_plane);
  g_tty_col = g_tty_row = 0;
  load_bios_palette();
  pcint::touch_picture();
}

// Bits 3 and 4 of register 3 choose the function. With 18h there (XOR), F0h over a latch of 3Ch
// gives CCh.
uint8_t alu(uint8_t v, uint8_t latch) {
  switch ((g_gc[3] >> 3) & 3) {
    case 1: return v & latch;
    case 2: return v | latch;
    case 3: return v ^ latch;
    default: return v;
  }
}

// Stores one byte in the planes the map mask enables, shaped by the graphics controller. It
// neither loads the latches nor raises the generation; callers do the latter once per operation.
void write_byte(uint16_t off, uint8_t value) {
  uint8_t mask = g_seq[2] & 0x0F;
  if (fast_write()) {
    for (int p = 0; p < 4; ++p)
      if (mask & (1 << p)) g_plane[p][off] = value;
    return;
  }
  uint8_t rot = g_gc[3] & 7;
  // Rotates right within the byte: a count of 3 turns 01h into 20h.
  uint8_t v = uint8_t((value >> rot) | (value << ((8 - rot) & 7)));
  uint8_t bitmask = g_gc[8];
  int wm = g_gc[5] & 3;
  for (int p = 0; p < 4; ++p) {
    if (!(mask & (1 << p))) continue;
    uint8_t r;
    // Write mode 1 ignores the value and the bit mask. After one read it copies eight pixels in
    // all enabled planes at once.
    if (wm == 1) {
      r = g_latch[p];
    } else {
      uint8_t src;
      if (wm == 0) {
        // Planes enabled in register 1 take a solid 0 or FFh from register 0; the others take the
        // rotated value.
        src = (g_gc[1] & (1 << p)) ? ((g_gc[0] & (1 << p)) ? 0xFF : 0x00) : v;
        r = alu(src, g_latch[p]);
        // Set mask bits take the new result and clear bits take the latch: mask 80h changes the
        // leftmost pixel only.
        r = uint8_t((r & bitmask) | (g_latch[p] & ~bitmask));
      } else if (wm == 2) {
        // The low four bits of the value are a colour number: 5 fills planes 0 and 2 with ones and
        // planes 1 and 3 with zeros.
        src = (value & (1 << p)) ? 0xFF : 0x00;
        r = alu(src, g_latch[p]);
        r = uint8_t((r & bitmask) | (g_latch[p] & ~bitmask));
      } else {
        // Write mode 3: the set/reset colour through the logical function, under the
        // rotated value ANDed with the bit mask.
        uint8_t m = uint8_t(v & bitmask);
        // Register 1 is not consulted in this mode; set/reset applies to every enabled plane.
        src = (g_gc[0] & (1 << p)) ? 0xFF : 0x00;
        r = alu(src, g_latch[p]);
        r = uint8_t((r & m) | (g_latch[p] & ~m));
      }
    }
    g_plane[p][off] = r;
  }
}

// Loads all four latches in either read mode, so a read whose result is thrown away still matters
// to the next write.
uint8_t read_byte(uint16_t off) {
  for (int p = 0; p < 4; ++p) g_latch[p] = g_plane[p][off];
  if (g_gc[5] & 0x08) {  // read mode 1: colour compare
    uint8_t res = 0xFF;
    for (int p = 0; p < 4; ++p) {
      // Planes with a clear bit in register 7 take no part. If all four are clear, every pixel
      // matches and the result is FFh.
      if (!(g_gc[7] & (1 << p))) continue;
      uint8_t want = (g_gc[2] & (1 << p)) ? 0xFF : 0x00;
      res &= uint8_t(~(g_plane[p][off] ^ want));
    }
    return res;
  }
  return g_plane[g_gc[4] & 3][off];
}

uint32_t dac_rgb(uint8_t index) {
  const uint8_t* c = g_dac[index & g_pel_mask];
  // Widens 6 bits to 8 by repeating the top bits, so full scale stays full: 63 becomes 255, 42
  // becomes 170 and 21 becomes 85.
  auto e = [](uint8_t v) { v &= 63; return uint32_t((v << 2) | (v >> 4)); };
  return (e(c[0]) << 16) | (e(c[1]) << 8) | e(c[2]);
}

uint8_t attr_dac_index(int colour) {
  // Register 12h removes planes from the colour number before the palette lookup.
  uint8_t a = uint8_t(g_attr[colour & g_attr[0x12] & 15] & 0x3F);
  uint8_t idx;
  // With bit 7 of the mode register set, register 14h replaces bits 4 and 5 of the palette value.
  // Its bits 2 and 3 become index bits 6 and 7 either way: palette value 14h with register 14h at
  // 05h gives 54h.
  if (g_attr[0x10] & 0x80)
    idx = uint8_t((a & 0x0F) | ((g_attr[0x14] & 0x03) << 4));
  else
    idx = a;
  return uint8_t(idx | ((g_attr[0x14] & 0x0C) << 4));
}

}  // namespace

namespace pcint {

void touch_picture() { ++g_generation; }

// Text output in mode 12h, as the BIOS teletype writes it: 80 x 30 cells of 8 x 16
// pixels, colour 15 on 0, scrolling at the bottom. The planes are written directly, so
// the program's register settings stay as they are.
void gfx_teletype(uint8_t c) {
  auto newline = [] {
    g_tty_col = 0;
    if (++g_tty_row >= 30) {
      for (int p = 0; p < 4; ++p) {
        // Moves rows 1 to 29 up by 16 pixel lines (1280 bytes). Source and destination overlap,
        // hence memmove.
        std::memmove(g_plane[p], g_plane[p] + 80 * 16, 80 * 16 * 29);
        std::memset(g_plane[p] + 80 * 16 * 29, 0, 80 * 16);
      }
      g_tty_row = 29;
    }
  };
  switch (c) {
    case '\r': g_tty_col = 0; return;
    case '\n': newline(); break;
    // Moves the cursor without erasing. No cursor is drawn in this mode, so the picture is
    // unchanged.
    case '\b': if (g_tty_col > 0) --g_tty_col; return;
    case 7: return;
    case '\t':
      // Prints at least one space: from column 5 three, from column 8 eight. At the right edge the
      // wrap to column 0 ends the loop.
      do gfx_teletype(' '); while (g_tty_col % 8);
      return;
    default:
      for (int l = 0; l < 16; ++l) {
        unsigned off = unsigned(g_tty_row * 16 + l) * 80 + unsigned(g_tty_col);
        // The same glyph byte in all four planes gives colour 15 for set bits and 0 for clear
        // ones, replacing whatever was behind the cell.
        for (int p = 0; p < 4; ++p) g_plane[p][off] = pc_font8x16[c * 16 + l];
      }
      // Wraps as soon as column 79 is filled, so a character in the last cell of the bottom row
      // scrolls at once.
      if (++g_tty_col >= 80) newline();
  }
  touch_picture();
}

bool retrace_active(int64_t t) {
  int64_t f = frame_of(t);
  return t - frame_start(f) < kRetraceClocks && f != g_consumed_frame;
}

// In a frame whose retrace is consumed, the next edge is the start of the following frame, even if
// the clock is still inside the retrace period.
int64_t next_retrace_edge(int64_t t) {
  int64_t f = frame_of(t);
  if (retrace_active(t)) return frame_start(f) + kRetraceClocks;
  return frame_start(f + 1);
}

// Ends the current retrace for the program, so a loop that waits for retrace and then loads a DAC
// block gets one pass per frame instead of several within one retrace.
void dac_block_written() {
  // The retrace the program saw last is used up (also when the host woke up late).
  int64_t t = now();
  if (retrace_active(t) || (g_have_status && g_last_status)) g_consumed_frame = frame_of(t);
}

// The first read answers at once. A second read with the same result is taken as a polling loop,
// and the clock is moved towards the next change instead of letting the program spin.
uint8_t read_status1() {
  g_attr_flip = false;
  int64_t t = now();
  // Bit 3 is vertical retrace and bit 0 is display inactive; both are raised together.
  uint8_t v = retrace_active(t) ? 0x09 : 0x00;
  if (g_have_status && v == g_last_status) {
    check_close();
    int64_t target = -1;
    if (v == 0) {
      int64_t edge = next_retrace_edge(t);
      // Remembers which frame's retrace is being waited for, so that a late wake-up within that
      // same frame can still report it.
      target = frame_of(edge);
      wait_until(edge);
    } else if (!pc_host_realtime()) {
      int64_t end = next_retrace_edge(t);
      // Without a real-time host, each repeated poll moves on by an eighth of the retrace, never
      // past its end, so a loop waiting for the end gets there in a few reads.
      int64_t step = t + kRetraceStep;
      wait_until(step < end ? step : end);
    }
    t = now();
    v = retrace_active(t) ? 0x09 : 0x00;
    // A host that wakes up late still lets the program see the retrace it waited for.
    if (v == 0 && target >= 0 && frame_of(t) == target && target != g_consumed_frame) v = 0x09;
  }
  clock_read_seen();
  note_poll();
  g_have_status = true;
  // Holds the value actually reported, including a retrace granted late; dac_block_written relies
  // on that.
  g_last_status = v;
  return v;
}

// The registers, palette and DAC are filled in by set_mode at the end. The generation is not reset
// but raised there, so a host comparing values notices the change.
void reset_vga() {
  std::memset(g_plane, 0, sizeof g_plane);
  std::memset(g_latch, 0, sizeof g_latch);
  g_seq_index = g_gc_index = 0;
  g_dac_write = g_dac_read = g_dac_wcomp = g_dac_rcomp = 0;
  g_dac_state = 0;
  g_display_code = 0x08;
  g_have_status = false;
  g_last_status = 0;
  g_consumed_frame = -1;
  g_irq = true;
  g_drawing = true;
  set_mode(0x03);
}

// Takes its arguments from the register block and returns results in it. Functions not handled
// here leave it unchanged.
void int10(PC_REGS* r) {
  switch (r->h.ah) {
    case 0x00: {
      uint8_t m = r->h.al & 0x7F;
      if (m == 0x12 || m == 0x03 || m == 0x02) {
        // Folding mode 02h into 03h keeps g_mode to two values, 03h and 12h, which the tests
        // elsewhere depend on. Other modes are ignored and the current one stays.
        set_mode(m == 0x02 ? 0x03 : m);
        if (g_mode == 0x03) {
          uint8_t* tb = text_buffer();
          for (int i = 0; i < 80 * 25; ++i) { tb[2 * i] = ' '; tb[2 * i + 1] = 0x07; }
          reset_console();
        }
      }
      break;
    }
    case 0x0F:
      r->h.al = g_mode;
      r->h.ah = g_mode == 0x12 ? 80 : 80;
      r->h.bh = 0;
      break;
    case 0x10:
      switch (r->h.al) {
        case 0x00:  // set one palette register
          if (r->h.bl < 16) g_attr[r->h.bl] = r->h.bh & 0x3F;
          touch_picture();
          break;
        case 0x07:
          if (r->h.bl < 0x15) r->h.bh = g_attr[r->h.bl];
          break;
        case 0x10:
          g_dac[r->h.bl][0] = r->h.dh & 63;
          g_dac[r->h.bl][1] = r->h.ch & 63;
          g_dac[r->h.bl][2] = r->h.cl & 63;
          touch_picture();
          break;
        case 0x12: {
          const uint8_t* src = static_cast<const uint8_t*>(r->far_buf);
          unsigned first = r->x.bx, n = r->x.cx;
          if (!src) break;
          // Stops after entry 255 instead of wrapping: BX = 250 with CX = 10 loads six entries.
          for (unsigned i = 0; i < n && first + i < 256; ++i)
            for (int c = 0; c < 3; ++c) g_dac[first + i][c] = src[3 * i + c] & 63;
          dac_block_written();
          touch_picture();
          break;
        }
        case 0x15:
          r->h.dh = g_dac[r->h.bl][0];
          r->h.ch = g_dac[r->h.bl][1];
          r->h.cl = g_dac[r->h.bl][2];
          break;
        case 0x17: {
          uint8_t* dst = static_cast<uint8_t*>(r->far_buf);
          unsigned first = r->x.bx, n = r->x.cx;
          if (!dst) break;
          for (unsigned i = 0; i < n && first + i < 256; ++i)
            for (int c = 0; c < 3; ++c) dst[3 * i + c] = g_dac[first + i][c];
          break;
        }
        default: break;
      }
      break;
    case 0x1A:
      if (r->h.al == 0x00) {
        // AL = 1Ah on return tells the caller that the function is supported.
        r->h.al = 0x1A;
        r->h.bl = g_display_code;
        r->h.bh = 0x00;
      }
      break;
    default: break;
  }
}

}  // namespace pcint

// ---------------------------------------------------------------------------------------

void pc_disable() { g_irq = false; }
void pc_enable() { g_irq = true; }

void pc_outp(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: g_seq_index = value & 7; break;
    case 0x3C5: g_seq[g_seq_index] = value; break;
    case 0x3CE: g_gc_index = value & 15; break;
    case 0x3CF: if (g_gc_index < 9) g_gc[g_gc_index] = value; break;
    case 0x3C0:
      // Port 3C0h takes index and data in turn. Reading 3DAh brings it back to the index state,
      // which a program needs before it starts a sequence.
      if (!g_attr_flip) {
        uint8_t old_pas = g_attr_index & 0x20;
        g_attr_index = value & 0x3F;
        // Only a change of bit 5 affects the picture, by blanking or showing it; choosing another
        // register does not.
        if (old_pas != (g_attr_index & 0x20)) pcint::touch_picture();
      } else {
        uint8_t i = g_attr_index & 0x1F;
        // The palette registers take data only while the display is off (bit 5 clear).
        if (i < 16) {
          if (!(g_attr_index & 0x20)) g_attr[i] = value & 0x3F;
        } else if (i < 0x15) {
          g_attr[i] = value;
        }
        pcint::touch_picture();
      }
      g_attr_flip = !g_attr_flip;
      break;
    case 0x3C6: g_pel_mask = value; pcint::touch_picture(); break;
    case 0x3C7: g_dac_read = value; g_dac_rcomp = 0; g_dac_state = 0; break;
    case 0x3C8: g_dac_write = value; g_dac_wcomp = 0; g_dac_state = 3; break;
    case 0x3C9:
      g_dac[g_dac_write][g_dac_wcomp] = value & 63;
      // Components arrive as red, green, blue. After the third the index moves on, wrapping from
      // 255 to 0, so a whole palette can be sent after one 3C8h write.
      if (++g_dac_wcomp == 3) { g_dac_wcomp = 0; ++g_dac_write; }
      pcint::touch_picture();
      break;
    default: break;
  }
}

uint8_t pc_inp(uint16_t port) {
  switch (port) {
    case 0x3C4: return g_seq_index;
    case 0x3C5: return g_seq[g_seq_index];
    case 0x3CE: return g_gc_index;
    case 0x3CF: return g_gc_index < 9 ? g_gc[g_gc_index] : 0xFF;
    case 0x3C0: return g_attr_index;
    case 0x3C1: return (g_attr_index & 0x1F) < 0x15 ? g_attr[g_attr_index & 0x1F] : 0;
    case 0x3C6: return g_pel_mask;
    case 0x3C7: return g_dac_state;
    case 0x3C8: return g_dac_write;
    case 0x3C9: {
      uint8_t v = g_dac[g_dac_read][g_dac_rcomp];
      // Reading advances its own index and component counter, leaving a write sequence in progress
      // undisturbed.
      if (++g_dac_rcomp == 3) { g_dac_rcomp = 0; ++g_dac_read; }
      return v;
    }
    case 0x3DA: return pcint::read_status1();
    default: return 0xFF;
  }
}

void pc_vram_write(uint16_t offset, uint8_t value) {
  if (!g_drawing) return;
  write_byte(offset, value);
  pcint::touch_picture();
}

uint8_t pc_vram_read(uint16_t offset) { return read_byte(offset); }

void pc_vram_write_block(uint16_t offset, const uint8_t* src, size_t n) {
  if (n == 0 || !g_drawing) return;
  // Cuts the block at the end of video memory instead of wrapping: offset FFF0h with 32 bytes
  // writes 16.
  if (size_t(offset) + n > 65536) n = 65536 - offset;
  if (fast_write()) {
    uint8_t mask = g_seq[2] & 0x0F;
    for (int p = 0; p < 4; ++p)
      if (mask & (1 << p)) std::memcpy(&g_plane[p][offset], src, n);
  } else {
    // The latches stay the same throughout, so every byte is combined with the data of the last
    // read before the call.
    for (size_t i = 0; i < n; ++i) write_byte(uint16_t(offset + i), src[i]);
  }
  pcint::touch_picture();
}

void pc_vram_read_block(uint16_t offset, uint8_t* dst, size_t n) {
  if (n == 0) return;
  if (size_t(offset) + n > 65536) n = 65536 - offset;
  if (!(g_gc[5] & 0x08)) {
    std::memcpy(dst, &g_plane[g_gc[4] & 3][offset], n);
    // Leaves the latches as a byte-by-byte read would, holding the last byte of the block.
    for (int p = 0; p < 4; ++p) g_latch[p] = g_plane[p][offset + n - 1];
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = read_byte(uint16_t(offset + i));
  }
}

namespace {

// The lines of a rectangle of n-byte lines from `adr`, `pitch` apart, that lie within
// video memory: a rectangle ends at its first line that would reach beyond offset 65535.
size_t lines_within(size_t adr, size_t pitch, size_t n, size_t lines) {
  // Also keeps the subtraction below from going under zero.
  if (adr + n > 65536) return 0;
  // Every line falls on the same bytes, so all of them fit; this also avoids dividing by zero.
  if (pitch == 0) return lines;
  // For adr 65000, n 80 and pitch 80 this is 456 / 80 + 1 = 6: the sixth line ends at 65479, and a
  // seventh would pass the end.
  const size_t fit = (65536 - n - adr) / pitch + 1;
  return fit < lines ? fit : lines;
}

// Copies `lines` lines of n bytes, `from_pitch` apart in `from` and `to_pitch` apart in
// `to`; the lines lie within both.
inline void copy_lines(uint8_t* to, size_t to_pitch, const uint8_t* from, size_t from_pitch,
                       size_t n, size_t lines) {
  // For n = 12 the moves cover bytes 0-7 and 4-11, and at 16 they just meet. A longer line would
  // have a gap in the middle, and a shorter one than 8 would be overrun.
  if (n >= 8 && n <= 16) {
    // Short lines (a reel strip's 12 bytes): two overlapping 8-byte moves a line.
    for (; lines != 0; --lines, to += to_pitch, from += from_pitch) {
      uint64_t v0, v1;
      std::memcpy(&v0, from, 8);
      std::memcpy(&v1, from + n - 8, 8);
      std::memcpy(to, &v0, 8);
      std::memcpy(to + n - 8, &v1, 8);
    }
  } else if (n < 8) {
    // A column or two (a text character's cell): byte by byte.
    for (; lines != 0; --lines, to += to_pitch, from += from_pitch)
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    for (; lines != 0; --lines, to += to_pitch, from += from_pitch) std::memcpy(to, from, n);
  }
}

}  // namespace

// `pitch` is the line distance in video memory and `mem_pitch` the one in `src`. Unlike the block
// write, a line that does not fit is dropped whole.
void pc_vram_write_rect(uint16_t offset, size_t pitch, const uint8_t* src, size_t mem_pitch,
                        size_t n, size_t lines) {
  if (n == 0 || lines == 0 || !g_drawing) return;
  const size_t fit = lines_within(offset, pitch, n, lines);
  if (fast_write()) {
    const uint8_t mask = g_seq[2] & 0x0F;
    for (int p = 0; p < 4; ++p)
      if (mask & (1 << p)) copy_lines(g_plane[p] + offset, pitch, src, mem_pitch, n, fit);
  } else {
    size_t adr = offset;
    for (size_t l = 0; l < fit; ++l, adr += pitch, src += mem_pitch)
      for (size_t i = 0; i < n; ++i) write_byte(uint16_t(adr + i), src[i]);
  }
  pcint::touch_picture();
}

// Lines beyond the end of video memory are not read, and their part of `dst` keeps its old
// contents.
void pc_vram_read_rect(uint16_t offset, size_t pitch, uint8_t* dst, size_t mem_pitch, size_t n,
                       size_t lines) {
  if (n == 0 || lines == 0) return;
  const size_t fit = lines_within(offset, pitch, n, lines);
  if (!(g_gc[5] & 0x08)) {
    copy_lines(dst, mem_pitch, g_plane[g_gc[4] & 3] + offset, pitch, n, fit);
    if (fit != 0) {
      const size_t last = offset + (fit - 1) * pitch + n - 1;  // the last byte read
      for (int p = 0; p < 4; ++p) g_latch[p] = g_plane[p][last];
    }
  } else {
    size_t adr = offset;
    for (size_t l = 0; l < fit; ++l, adr += pitch, dst += mem_pitch)
      for (size_t i = 0; i < n; ++i) dst[i] = read_byte(uint16_t(adr + i));
  }
}

// ---------------------------------------------------------------------------------------
// Host side

void pc_host_set_display_code(uint8_t bl) { g_display_code = bl; }
void pc_host_set_drawing(bool on) { g_drawing = on; }
bool pc_vram_shown() { return g_drawing; }
int pc_host_video_mode() { return g_mode; }
uint64_t pc_host_picture_generation() { return g_generation; }

// Gives the colour number before palette and DAC, and 0 outside the screen. It reads the planes
// directly, so the program's latches are not disturbed.
int pc_host_pixel_colour(int x, int y) {
  if (x < 0 || y < 0 || x >= PC_SCREEN_W || y >= PC_SCREEN_H) return 0;
  unsigned off = unsigned(y) * 80 + unsigned(x) / 8;
  int bit = 7 - (x & 7);
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((g_plane[p][off] >> bit) & 1) << p;
  return c;
}

uint32_t pc_host_colour_rgb(int colour) {
  if (!(g_attr_index & 0x20)) return 0;  // display off while the palette is programmed
  return dac_rgb(attr_dac_index(colour & 15));
}

namespace {

// Works on colour numbers, before the lookup to RGB, so the pointer follows the program's palette.
void draw_pointer(uint8_t* cn) {
  PC_MOUSE_STATE m;
  pc_host_mouse_state(&m);
  if (m.show_count < 0) return;
  int ox = m.x - m.hot_x, oy = m.y - m.hot_y;
  for (int r = 0; r < 16; ++r) {
    int y = oy + r;
    if (y < 0 || y >= PC_SCREEN_H) continue;
    for (int c = 0; c < 16; ++c) {
      int x = ox + c;
      if (x < 0 || x >= PC_SCREEN_W) continue;
      int bit = 15 - c;
      uint8_t& px = cn[y * PC_SCREEN_W + x];
      uint8_t v = px;
      // The screen mask is applied first, then the cursor mask: 1 and 0 leave the pixel, 0 and 0
      // give colour 0, 0 and 1 give colour 15, 1 and 1 invert it.
      if (!((m.screen_mask[r] >> bit) & 1)) v = 0;
      if ((m.cursor_mask[r] >> bit) & 1) v ^= 0x0F;
      px = v;
    }
  }
}

}  // namespace

// `rgb` needs room for PC_SCREEN_W * PC_SCREEN_H pixels. The work buffer and table are static, so
// calls must not overlap.
void pc_host_render(uint32_t* rgb, bool pointer) {
  static uint8_t cn[PC_SCREEN_W * PC_SCREEN_H];
  uint32_t lut[16];
  for (int c = 0; c < 16; ++c) lut[c] = pc_host_colour_rgb(c);
  if (g_mode == 0x12) {
    // Planes to colour numbers, eight pixels per byte: each plane byte spreads to eight
    // bytes holding its bit p.
    static uint64_t spread[4][256];
    static bool spread_done = false;
    if (!spread_done) {
      for (int p = 0; p < 4; ++p)
        for (int b = 0; b < 256; ++b) {
          // The leftmost pixel, bit 7, goes to the lowest byte, which a little-endian host stores
          // first: 80h in plane 2 becomes a 4 in byte 0.
          uint64_t v = 0;
          for (int i = 0; i < 8; ++i)
            if (b >> (7 - i) & 1) v |= uint64_t(1u << p) << (8 * i);
          spread[p][b] = v;
        }
      spread_done = true;
    }
    for (unsigned off = 0; off < 80u * PC_SCREEN_H; ++off) {
      uint64_t v = spread[0][g_plane[0][off]] | spread[1][g_plane[1][off]] |
                   spread[2][g_plane[2][off]] | spread[3][g_plane[3][off]];
      std::memcpy(cn + off * 8, &v, 8);
    }
  } else {
    std::memset(cn, 0, sizeof cn);
    const uint8_t* tb = pcint::text_buffer();
    int cur = pcint::text_cursor();
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        uint8_t ch = tb[2 * (row * 80 + col)], at = tb[2 * (row * 80 + col) + 1];
        // The background uses three bits; attribute bit 7 has no effect here.
        uint8_t fg = at & 0x0F, bg = (at >> 4) & 0x07;
        for (int l = 0; l < 16; ++l) {
          uint8_t bits = pc_font8x16[ch * 16 + l];
          // The cursor is a solid bar in the cell's last two lines, in its foreground colour.
          if (row * 80 + col == cur && l >= 14) bits = 0xFF;
          uint8_t* out = cn + (40 + row * 16 + l) * PC_SCREEN_W + col * 8;
          for (int i = 0; i < 8; ++i) out[i] = ((bits >> (7 - i)) & 1) ? fg : bg;
        }
      }
  }
  if (pointer && g_mode == 0x12) draw_pointer(cn);
  for (int i = 0; i < PC_SCREEN_W * PC_SCREEN_H; ++i) rgb[i] = lut[cn[i]];
  if (g_mode != 0x12) {
    // The border above and below the 400 text lines stays black.
    for (int i = 0; i < 40 * PC_SCREEN_W; ++i) rgb[i] = 0;
    // Colour 0 need not be black once the program changes the palette, so the border is
    // overwritten after the lookup.
    for (int i = 440 * PC_SCREEN_W; i < PC_SCREEN_H * PC_SCREEN_W; ++i) rgb[i] = 0;
  }
}

namespace {
// Power-on state before any reset.
const bool g_vga_power_on = (pcint::reset_vga(), true);
}  // namespace
