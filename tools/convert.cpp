// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool convert: pictures (PNG <-> SHB, PCX -> SHB), manuals (text <-> ANL) and
// projects (PDA <-> readable machine description).
//
// Pictures go through the system's own routines on the stand-in screen: an SHB is
// loaded with s_bild_lad and drawn with s_bild_schreib, its pixels read back with getpix;
// a PNG is set pixel by pixel with setpix and cut with s_bild_les, then written with
// s_bild_speich; a PCX is decoded by s_pcx_cop. A PNG made from an SHB carries the 42
// header bytes in a text chunk, so PNG -> SHB gives back the same file.
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/png.h"
#include "host/wav.h"
#include "picture_colours.h"
#include "manual_text.h"
#include "data/globals.h"
#include "display/bild.h"
#include "display/pcx.h"
#include "files/m_ls.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "machine_text.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "app/m_main.h"
#include "pcx_readable.h"
#include "tool.h"

namespace {

const char* const kVerb = "convert";
// shb_to_png stores the header under this key and png_to_shb looks it up. Both sides must use the
// same string, or a picture on its way back is treated as one without a header.
const char* const kMetaKeys = "mirda-shb";
// The 16 colours the picture was written in, as RRGGBB hex: the colours a PNG converted
// back without --dir is matched against.
const char* const kColourKeys = "mirda-farben";

// The ending in lower case without its dot, so X.SHB gives "shb". A dot that stands before the
// last slash belongs to a directory: "a.b/file" has no ending and gives "".
std::string extension(const std::string& p) {
  const size_t sl = p.find_last_of('/');
  const size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (sl != std::string::npos && dot < sl)) return "";
  std::string e = p.substr(dot + 1);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// With file_name this splits a host path for the system's routines, which get the directory as
// their root and the bare name. A path without a slash gives "." and "/x" gives "/", so the result
// is not empty for either.
std::string directory_of(const std::string& p) {
  const size_t sl = p.find_last_of('/');
  if (sl == std::string::npos) return ".";
  return sl == 0 ? "/" : p.substr(0, sl);
}
std::string file_name(const std::string& p) {
  const size_t sl = p.find_last_of('/');
  return sl == std::string::npos ? p : p.substr(sl + 1);
}

// fclose stands first in the return, so the file is closed even after a short write. Its result
// counts because buffered bytes may fail only when they are flushed. A failed write can leave a
// partial file behind.
bool write_file(const std::string& p, const void* d, size_t n) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(d, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

// In planes, order, x, y and rect, -1 means that the option was not given. The parser refuses
// negative numbers, so no value from the command line can be mistaken for it.
struct ConvertOptions {
  std::string in_path, out_path;
  std::string dir, pda, names;
  int group = 0;
  int planes = -1;  // mask, -1 = from the picture's data or all
  int order = -1;   // kop_mode
  int x = -1, y = -1;
  int rect[4] = {-1, -1, -1, -1};
  bool convert_colours = false;
  bool nearest = false;  // PNG: colours not in the group take the nearest one
};

// ---------------------------------------------------------------------------------------
// The stand-in PC for pictures, and the 16 colours of the PNG palette.

bool pc_prepare(const ConvertOptions& o, uint32_t pal[16], std::string* error) {
  pc_host_reset();
  std::memset(ausg_steu, 0, sizeof ausg_steu);  // failures are told by the tool itself
  setgraphik(1);
  // The standard colours are read right after the graphics mode is set and masked to 24 bits,
  // RRGGBB. They are the result without --dir; with it, machine_colours at the end gets the same
  // array.
  for (int k = 0; k < 16; ++k) pal[k] = pc_host_colour_rgb(k) & 0xFFFFFF;
  // Without a game directory the function ends here, so --pda and --gruppe have no effect on the
  // colours.
  if (o.dir.empty()) return true;
  // The project and its colour file are looked up below the game directory. The picture
  // conversions set the root again afterwards, to the directory of the picture, so this call has
  // to come before any picture access.
  pc_host_set_root(o.dir);
  ini_inidp();
  if (!o.pda.empty()) {
    // The project path is a DOS path, so slashes are turned into backslashes. It is set after
    // ini_inidp, so that it replaces whatever that call leaves in autp_pfad[1]. A path of PFAD_LEN
    // characters or more is cut.
    std::string p = o.pda;
    for (char& c : p)
      if (c == '/') c = '\\';
    std::snprintf(autp_pfad[1], PFAD_LEN, "%s", p.c_str());
  }
  if (s_autoprj_lad(1) != 0) {
    *error = std::string("cannot load the project ") + autp_pfad[1] + " of " + o.dir;
    return false;
  }
  autsa.autodac[1] = &dacaut[1];
  if (s_farb_lad(1) != 0) {
    *error = "cannot load the colour file " + std::string(autsa.autoprj[1]->farb_pfadnam);
    return false;
  }
  return machine_colours(1, o.group, pal, error);
}

// ---------------------------------------------------------------------------------------
// PNG pictures: colours by value.

bool png_write(const std::string& path, int w, int h, const std::vector<uint8_t>& px,
                   const uint32_t pal[16], const std::string& meta, std::string* error) {
  const std::vector<uint32_t> palette(pal, pal + 16);
  PngTexts texts;
  if (!meta.empty()) texts.emplace_back(kMetaKeys, meta);
  // Sixteen colours of six digits make 96 characters, which png_to_shb reads back as 48 bytes. The
  // order is that of the palette, so the position of a colour is its number.
  std::string colours;
  for (uint32_t c : palette) {
    char b[8];
    std::snprintf(b, sizeof b, "%06X", unsigned(c));
    colours += b;
  }
  texts.emplace_back(kColourKeys, colours);
  return png_write_indexed(path, px.data(), w, h, palette, texts, error);
}

// Two upper-case digits per byte without separators: the bytes 10 and 255 give "0AFF". from_hex
// reads this form back.
std::string hex(const void* d, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<const uint8_t*>(d)[i]);
    s += b;
  }
  return s;
}
// The text must hold exactly 2 * n characters. png_to_shb relies on this to tell whether a chunk
// is there and has the right size. On a bad digit the bytes before it are already stored in d, so
// the result counts only when true is returned.
bool from_hex(const std::string& s, void* d, size_t n) {
  if (s.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i) {
    char* e = nullptr;
    const std::string h = s.substr(2 * i, 2);
    const long v = std::strtol(h.c_str(), &e, 16);
    if (e == nullptr || *e != 0) return false;
    static_cast<uint8_t*>(d)[i] = uint8_t(v);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The conversions.

int shb_to_png(const ConvertOptions& o) {
  uint32_t pal[16];
  std::string error;
  // The comma expression reports the error and then yields the exit status after it. The
  // conversions all leave on failure in this way.
  if (!pc_prepare(o, pal, &error)) return tool_error(kVerb, error), 1;
  pc_host_set_root(directory_of(o.in_path));
  T_BILD* bz = s_bild_lad(file_name(o.in_path).c_str(), -1);
  if (bz == nullptr) return tool_error(kVerb, "cannot load the image " + o.in_path), 1;
  // A copy, because bz is released before the size is used for the last time.
  const T_BILD header = *bz;
  // The width b counts columns of 8 pixels, so 80 columns are the 640 pixels of the screen. The
  // check comes before drawing because the pixels are read back from the screen, which holds no
  // more than that.
  if (header.b <= 0 || header.h <= 0 || header.b > 80 || header.h > 480 ||
      (header.sp_mode != 0 && header.sp_mode != 1)) {
    s_bild_loesch(bz);
    tool_error(kVerb, o.in_path + ": an image of " + std::to_string(header.b) + " columns and " +
                          std::to_string(header.h) + " lines does not fit on the screen");
    return 1;
  }
  s_bild_l(0);
  s_bild_schreib(bz, -header.x, -header.y, 0);
  s_bild_loesch(bz);
  const int w = header.b * 8, h = header.h;
  // One byte per pixel, line after line: the pixel x, y lies at y * w + x. The value is the colour
  // number, which is also the index into the PNG's palette.
  std::vector<uint8_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = getpix(x, y);
  // the header as stored in the file (the loader rewrites the plane slots)
  std::string file_data;
  tool_read_file(o.in_path, &file_data);
  const std::string meta = hex(file_data.data(), sizeof(T_BILD));
  if (!png_write(o.out_path, w, h, px, pal, meta, &error)) return tool_error(kVerb, error), 1;
  return 0;
}

// Writes bz to the host path `out_path` with the system's image writer.
bool picture_write(T_BILD* bz, const std::string& out_path) {
  // s_bild_speich gets a bare file name, so the root has to be the output directory. The root
  // stays changed afterwards. The picture still belongs to the caller, who releases it whether or
  // not the write succeeded.
  pc_host_set_root(directory_of(out_path));
  autsa.autoprj[0] = &prjaut;  // the writer wants a project record
  return s_bild_speich(bz, file_name(out_path).c_str(), -1) == 0;
}

int png_to_shb(const ConvertOptions& o) {
  uint32_t pal[16];
  std::string error;
  if (!pc_prepare(o, pal, &error)) return tool_error(kVerb, error), 1;
  PngPicture png;
  if (!png_load(o.in_path, &png, &error, 640, 480)) return tool_error(kVerb, error), 1;
  // An image is stored in columns of 8 pixels, so other widths cannot be held. Zero is tested
  // separately because 0 % 8 is 0 and would pass the first test.
  if (png.w % 8 != 0 || png.w > 640 || png.h > 480 || png.w == 0 || png.h == 0) {
    tool_error(kVerb, o.in_path + ": " + std::to_string(png.w) + " x " + std::to_string(png.h) +
                          " pixels; an image is up to 640 x 480, its width a multiple of 8");
    return 1;
  }
  T_BILD meta{};
  std::string meta_hex, colour_hex;
  // If a key occurs more than once, the last text counts.
  for (const auto& [k, t] : png.texts) {
    if (k == kMetaKeys) meta_hex = t;
    if (k == kColourKeys) colour_hex = t;
  }
  // Without a game directory the colours the picture was written in are the ones to find.
  uint8_t brought[48];
  // With --dir the colours of the machine's group are the ones to match, and the chunk is ignored.
  // Otherwise a chunk of the right length replaces the standard VGA colours in pal.
  const bool has_colours = o.dir.empty() && from_hex(colour_hex, brought, sizeof brought);
  if (has_colours)
    for (int k = 0; k < 16; ++k)
      pal[k] = uint32_t(brought[3 * k]) << 16 | uint32_t(brought[3 * k + 1]) << 8 | brought[3 * k + 2];
  const bool has_meta = from_hex(meta_hex, &meta, sizeof meta);
  // An option comes first, then the header the PNG brought, then the default: all four planes,
  // line by line. Planes are a bit mask, so --planes 23 gives 4 + 8 = 12.
  const int planes = o.planes >= 0 ? o.planes : has_meta ? meta.pl_mask & 0xF : 0xF;
  const int order = o.order >= 0 ? o.order : has_meta ? meta.kop_mode : 0;
  // The option parser already refuses an empty list, so a zero here comes from a header whose mask
  // has none of the four low bits set.
  if (planes == 0) return tool_error(kVerb, "an image needs at least one plane"), 2;
  // A picture that carries the header of the image it came from must still fit it: the
  // same size, and (unless other planes are asked for) only colours of its planes.
  if (has_meta && (meta.b * 8 != png.w || meta.h != png.h)) {
    tool_error(kVerb, o.in_path + ": " + std::to_string(png.w) + " x " + std::to_string(png.h) +
                          " pixels, but the image it came from has " +
                          std::to_string(meta.b * 8) + " x " + std::to_string(meta.h) +
                          " (its mirda-shb header); keep the size");
    return 1;
  }
  std::vector<uint8_t> colours;
  long moved = 0;
  const std::string source = !o.dir.empty() ? "colour group " + std::to_string(o.group) + " of " + o.dir
                            : has_colours   ? std::string("the 16 colours it was written in (its mirda-farben chunk)")
                                           : std::string("the standard VGA colours");
  // picture_colours turns the PNG's pixels into colour numbers and fails on a colour it cannot
  // place. The source text names the set of colours searched, and is used again in the closing
  // message.
  ColourMatch choice;
  choice.planes = unsigned(planes);
  choice.nearest = o.nearest;
  choice.source = source;
  if (!picture_colours(png, pal, choice, &colours, &moved, &error))
    return tool_error(kVerb, o.in_path + ": " + error), 1;
  // Only a mask taken over from the header is checked here. With the mask 12, colour 8 passes,
  // while colour 5 has bit 0 set, which no stored plane could keep, and is refused. Giving
  // --planes skips the check.
  if (has_meta && o.planes < 0) {
    for (size_t i = 0; i < size_t(png.w) * size_t(png.h); ++i) {
      const int c = colours[i];
      if ((c & ~planes) != 0) {
        tool_error(kVerb, o.in_path + ": pixel " + std::to_string(i % size_t(png.w)) + "," +
                              std::to_string(i / size_t(png.w)) + " has colour " +
                              std::to_string(c) + ", which the planes of the image it came from (" +
                              std::to_string(planes) + ") cannot hold; give --planes");
        return 1;
      }
    }
  }
  // The picture an SHB came from, in the same planes and order: its file comes back.
  const bool as_before = has_meta && meta.b * 8 == png.w && meta.h == png.h &&
                          meta.pl_mask == planes && meta.pl_anz == std::popcount(unsigned(planes)) &&
                          meta.kop_mode == order && (meta.sp_mode == 0 || meta.sp_mode == 1);
  // Plane after plane in the file: sp_mode 1, or sp_mode 0 with kop_mode 1.
  const bool planar = as_before ? meta.sp_mode == 1 || meta.kop_mode == 1 : order == 1;
  s_bild_l(0);
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) {
      const size_t i = size_t(y) * size_t(png.w) + size_t(x);
      setpix(x, y, colours[i]);
    }
  // For an unchanged picture the argument comes from planar, not from order: a header with sp_mode
  // 1 and kop_mode 0 gives order 0, yet its data lies plane after plane and needs 1. The corners
  // are inclusive, so a width of 320 ends at 319.
  T_BILD* bz = s_bild_les(as_before ? (planar ? 1u : 0u) : unsigned(order), unsigned(planes), 0,
                          0, png.w - 1, png.h - 1);
  if (bz == nullptr) return tool_error(kVerb, "cannot cut the image from the screen"), 1;
  // The position follows the same precedence: --pos, then the header, then 0. x counts columns of
  // 8 pixels, y counts lines.
  bz->x = int16_t(o.x >= 0 ? o.x : has_meta ? meta.x : 0);
  bz->y = int16_t(o.y >= 0 ? o.y : has_meta ? meta.y : 0);
  // Kept for the layout test below and for the position, which is needed after bz has been
  // released.
  const T_BILD fresh = *bz;
  // The old header may only go over data of the same layout. If the cut chose the other one, the
  // header would describe planes where lines are stored or the reverse, so the conversion stops
  // before anything is written.
  if (as_before && planar != (fresh.sp_mode == 1 || fresh.kop_mode == 1)) {
    s_bild_loesch(bz);
    tool_error(kVerb, o.in_path + ": the picture came from an image stored line by line in one "
                              "block, which an image of its size cannot be again; give --order");
    return 1;
  }
  // The result is kept so that bz can be released once, before either outcome is handled.
  const bool ok = picture_write(bz, o.out_path);
  s_bild_loesch(bz);
  if (!ok) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  // The file now holds the header of the fresh cut. It is read back, its first sizeof(T_BILD)
  // bytes are replaced, and it is written again; the picture data after them stays as the system's
  // writer made it.
  if (as_before) {
    // the header bytes of the original (its storage mode, plane slots, vers and ems_block
    // words), with the position asked for
    meta.x = fresh.x;
    meta.y = fresh.y;
    std::string d;
    if (!tool_read_file(o.out_path, &d) || d.size() < sizeof meta)
      return tool_error(kVerb, "cannot read back " + o.out_path), 1;
    std::memcpy(&d[0], &meta, sizeof meta);
    if (!write_file(o.out_path, d.data(), d.size())) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  }
  if (o.nearest)
    std::printf("%s: %ld pixel%s moved to the nearest colour of %s\n", o.in_path.c_str(), moved,
                moved == 1 ? "" : "s", source.c_str());
  return 0;
}

int pcx_to_shb(const ConvertOptions& o) {
  uint32_t pal[16];
  std::string error;
  if (!pcx_readable(o.in_path, &error)) return tool_error(kVerb, o.in_path + ": " + error), 1;
  if (!pc_prepare(o, pal, &error)) return tool_error(kVerb, error), 1;
  // The import reads qbid_pfad + name + qbid_ext of machine 0's project.
  static T_PRJAUT source_prj;
  // The project record is copied so that the changed path and ending do not reach prjaut. The copy
  // is static because autsa.autoprj[0] is pointed at it and keeps that pointer after this function
  // returns.
  source_prj = prjaut;
  // With an empty path the import looks directly in the root, which is set to the directory of the
  // PCX below.
  source_prj.qbid_pfad[0] = 0;
  const std::string name = file_name(o.in_path);
  const size_t dot = name.find_last_of('.');
  // The ending goes in with its dot and in its own case, and the import gets the name without it:
  // BILD.PCX splits into "BILD" and ".PCX". A name without a dot gives an empty ending and is
  // passed whole.
  std::snprintf(source_prj.qbid_ext, sizeof source_prj.qbid_ext, "%s",
                dot == std::string::npos ? "" : name.substr(dot).c_str());
  autsa.autoprj[0] = &source_prj;
  pc_host_set_root(directory_of(o.in_path));
  s_bild_l(0);
  // the key the import waits for: the space bar converts the colours
  if (o.convert_colours) pc_host_push_key(0x39, ' ');
  else pc_host_push_key(0x1C, 13);
  // The key has to be in the queue before this call, since nobody is there to press it while the
  // import waits.
  if (s_pcx_cop(name.substr(0, dot).c_str()) != 0)
    return tool_error(kVerb, "cannot open the PCX file " + o.in_path), 1;
  int r[4] = {0, 0, 639, 479};
  // Looking at the first value is enough: --rect either fills all four with numbers from 0 up or
  // ends the command.
  if (o.rect[0] >= 0) std::memcpy(r, o.rect, sizeof r);
  // Both corners belong to the rectangle, so the largest values are 639 and 479 and equal corners
  // are allowed. A rectangle outside the screen counts as misuse, hence status 2.
  if (r[0] < 0 || r[1] < 0 || r[2] > 639 || r[3] > 479 || r[2] < r[0] || r[3] < r[1])
    return tool_error(kVerb, "the rectangle lies outside the screen 0,0,639,479"), 2;
  const int planes = o.planes >= 0 ? o.planes : 0xF;
  T_BILD* bz = s_bild_les(unsigned(o.order >= 0 ? o.order : 0), unsigned(planes), r[0], r[1],
                          r[2], r[3]);
  if (bz == nullptr) return tool_error(kVerb, "cannot cut the image from the screen"), 1;
  // Without --pos the image keeps the position that s_bild_les gave it.
  if (o.x >= 0) bz->x = int16_t(o.x);
  if (o.y >= 0) bz->y = int16_t(o.y);
  const bool ok = picture_write(bz, o.out_path);
  s_bild_loesch(bz);
  if (!ok) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  return 0;
}

// Both directions finish the conversion in memory before they open the output, so an input that is
// refused leaves an existing output file as it was.
int anl_convert(const ConvertOptions& o, bool to_text) {
  std::string d, error;
  if (!tool_read_file(o.in_path, &d)) return tool_error(kVerb, "cannot read " + o.in_path), 1;
  if (to_text) {
    std::string t;
    if (!anl_to_text(std::vector<uint8_t>(d.begin(), d.end()), &t, &error))
      return tool_error(kVerb, o.in_path + ": " + error), 1;
    if (!write_file(o.out_path, t.data(), t.size())) return tool_error(kVerb, "cannot write " + o.out_path), 1;
    return 0;
  }
  std::vector<uint8_t> anl;
  if (!anl_from_text(d, &anl, &error)) return tool_error(kVerb, o.in_path + ": " + error), 1;
  if (!write_file(o.out_path, anl.data(), anl.size())) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  return 0;
}

int pda_convert(const ConvertOptions& o, bool to_text) {
  std::string d, error;
  if (!tool_read_file(o.in_path, &d)) return tool_error(kVerb, "cannot read " + o.in_path), 1;
  if (to_text) {
    // The bytes are copied straight over the record, so the size must match exactly: a shorter
    // file would be read past its end, and a longer one is no project of this layout.
    if (d.size() != sizeof(T_PRJAUT)) {
      tool_error(kVerb, o.in_path + ": " + std::to_string(d.size()) + " bytes, a project file has " +
                            std::to_string(sizeof(T_PRJAUT)));
      return 1;
    }
    static T_PRJAUT prj;
    std::memcpy(&prj, d.data(), sizeof prj);
    // The standard names are the base, and the names from the file given with --namen are laid
    // over them. Entries the file does not mention keep their standard name, unless that name is
    // taken for another key.
    MachineNames n = machine_standard_names();
    if (!o.names.empty()) {
      std::string old_text;
      if (!tool_read_file(o.names, &old_text)) return tool_error(kVerb, "cannot read " + o.names), 1;
      MachineNames m;
      if (!machine_names_read(old_text, &m, &error)) return tool_error(kVerb, o.names + ": " + error), 1;
      for (auto& [k, s] : m.picture) n.picture[k] = s;
      // A name taken from the file must not stay on a second symbol. If the standard has 3 = A and
      // 5 = B and the file says 5 = A, entry 3 is removed first and 5 then becomes A; 3 is left
      // without a name in the map.
      for (auto& [b, s] : m.symbol) {
        // The loop has no step of its own: erase returns the entry after the removed one, and
        // std::next is used only when nothing was removed. Advancing an erased iterator would be
        // invalid.
        for (auto it = n.symbol.begin(); it != n.symbol.end();)
          it = it->second == s ? n.symbol.erase(it) : std::next(it);
        n.symbol[b] = s;
      }
      // Events follow the same rule as symbols: a name from the file is first taken away from
      // every key that holds it, then given to its new one.
      for (auto& [k, s] : m.event) {
        for (auto it = n.event.begin(); it != n.event.end();)
          it = it->second == s ? n.event.erase(it) : std::next(it);
        n.event[k] = s;
      }
    }
    const std::string t = machine_to_text(prj, n);
    if (!write_file(o.out_path, t.data(), t.size())) return tool_error(kVerb, "cannot write " + o.out_path), 1;
    return 0;
  }
  static T_PRJAUT prj;
  if (!machine_from_text(d, &prj, &error)) return tool_error(kVerb, o.in_path + ": " + error), 1;
  // The record is written as it lies in memory, which gives exactly the size that the way back to
  // text demands.
  if (!write_file(o.out_path, &prj, sizeof prj)) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  return 0;
}

// Sounds: WAV (PCM) to a Creative Voice file of one block and back, samples unchanged.
int sound_convert(const ConvertOptions& o, bool to_voc) {
  // Both directions go through PC_PCM, the decoded samples: one decoder fills it and the other
  // format's encoder writes it out.
  std::string d, error;
  if (!tool_read_file(o.in_path, &d)) return tool_error(kVerb, "cannot read " + o.in_path), 1;
  const std::vector<uint8_t> b(d.begin(), d.end());
  PC_PCM pcm;
  std::vector<uint8_t> f;
  if (to_voc) {
    if (!wav_decode(b, &pcm, &error)) return tool_error(kVerb, o.in_path + ": " + error), 1;
    f = pc_host_voc_encode(pcm);
    // Only what the game plays: it would refuse the file for the same reason.
    PC_PCM probe;
    // The test runs on the encoded bytes, just as they would be written, and before the output is
    // opened. Only the verdict and its reason are used; the samples in probe are dropped.
    if (!pc_host_sound_usable(f.data(), f.size(), &probe, &error))
      return tool_error(kVerb, o.in_path + ": the game would not play it: " + error), 1;
  } else {
    if (!pc_host_voc_decode(b.data(), b.size(), &pcm, &error))
      return tool_error(kVerb, o.in_path + ": " + error), 1;
    f = wav_encode(pcm);
  }
  if (!write_file(o.out_path, f.data(), f.size())) return tool_error(kVerb, "cannot write " + o.out_path), 1;
  return 0;
}

// The option names and defaults in this text are not tied to the parser in verb_convert, so a
// change there has to be made here too.
const char* const kHelp =
    "usage: mirda-tool convert IN OUT [options]\n\n"
    "Converts by the file endings of IN and OUT:\n"
    "  X.SHB -> X.PNG   an image as an indexed PNG (the machine's colours as palette; the\n"
    "                   42 header bytes go along in a text chunk)\n"
    "  X.PNG -> X.SHB   a PNG (palette, grey, RGB or RGBA) as an image: each pixel's colour\n"
    "                   is found by its value among the 16 colours of the machine's colour\n"
    "                   group, whatever the order of the PNG's palette (fully transparent\n"
    "                   pixels: colour 0); a colour the group does not have is refused\n"
    "  X.PCX -> X.SHB   a 16-colour PCX source picture through the system's PCX import,\n"
    "                   cut from the screen\n"
    "  X.TXT -> X.ANL   a manual text source as a manual file (docs/manual-text.md)\n"
    "  X.ANL -> X.TXT   a manual file as text\n"
    "  X.PDA -> X.TXT   a project as a readable machine description (docs/machine-text.md)\n"
    "  X.TXT -> X.PDA   a machine description as a project file, with its checksum\n"
    "  X.WAV -> X.VOC   a WAV sound (PCM, 8 or 16 bits, mono or stereo) as a Creative Voice\n"
    "                   file for the machine's sound directory (docs/sounds.md)\n"
    "  X.VOC -> X.WAV   a Creative Voice file as a WAV file at the rate, channels and sample\n"
    "                   size of its first sound block (silence and repeats played out)\n"
    "Each way back gives the same bytes again.\n\n"
    "Options for pictures:\n"
    "  --dir DIR        game directory whose machine gives the colours (default: the\n"
    "                   standard VGA colours)\n"
    "  --pda FILE.PDA   that machine's project inside DIR (default MIRDA\\MIRDA.PDA)\n"
    "  --gruppe N       colour group (default 0)\n"
    "  --nearest        PNG: a colour the group does not have takes the nearest one (and\n"
    "                   says how many pixels moved)\n"
    "  --planes LIST    planes to store, e.g. 0123 or 23 (default: as the PNG came, or all)\n"
    "  --order zeilen|planes   data order: line by line (0) or plane after plane (1)\n"
    "  --pos X,Y        position: column (8 pixels) and line\n"
    "  --rect X1,Y1,X2,Y2   PCX: the screen rectangle to cut (default the whole screen)\n"
    "  --wandeln        PCX: convert the colours to the system's order (the space bar)\n"
    "Options for machine descriptions:\n"
    "  --namen FILE.TXT take the names of images and events from an earlier description\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

// Reads exactly n decimal numbers from 0 up, separated by commas. Numbers before a faulty one are
// already stored in v when it returns false, so callers must not use v then.
bool numbers(const std::string& s, int* v, int n) {
  size_t a = 0;
  for (int i = 0; i < n; ++i) {
    size_t e = s.find(',', a);
    // A comma must follow every number but the last. For n = 2, "10" fails at the first number
    // because no comma follows, and "1,2,3" fails at the second because one does.
    if ((e == std::string::npos) != (i == n - 1)) return false;
    const std::string t = s.substr(a, e == std::string::npos ? std::string::npos : e - a);
    char* end = nullptr;
    v[i] = int(std::strtol(t.c_str(), &end, 10));
    if (t.empty() || end == nullptr || *end != 0 || v[i] < 0) return false;
    a = e + 1;
  }
  return true;
}

}  // namespace

// Options and file names may come in any order, and a repeated option takes its last value.
// Options that the chosen conversion does not use are accepted without a message, for instance
// --rect with a PNG.
int verb_convert(const std::vector<std::string>& args) {
  ConvertOptions o;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // Takes the next argument as the value, whatever it looks like, and moves i past it so that
    // the loop does not read it again as an option or a file.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        tool_error(kVerb, a + " needs a value");
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--dir") {
      if (!value(&o.dir)) return 2;
    } else if (a == "--pda") {
      if (!value(&o.pda)) return 2;
    } else if (a == "--namen") {
      if (!value(&o.names)) return 2;
    } else if (a == "--gruppe") {
      if (!value(&v) || !numbers(v, &o.group, 1)) return tool_error(kVerb, "--gruppe N"), 2;
    } else if (a == "--planes") {
      if (!value(&v)) return 2;
      // Cleared first because the unset value -1 has all bits set, and adding planes to it would
      // change nothing.
      o.planes = 0;
      for (char c : v) {
        if (c < '0' || c > '3') return tool_error(kVerb, "--planes takes digits 0-3"), 2;
        // Each digit sets its own bit, so "23" gives 12, and neither the order nor a repeated
        // digit matters.
        o.planes |= 1 << (c - '0');
      }
      // An empty value passes the loop without setting a bit and is caught here.
      if (o.planes == 0) return tool_error(kVerb, "--planes takes digits 0-3"), 2;
    } else if (a == "--order") {
      if (!value(&v)) return 2;
      if (v == "zeilen" || v == "0") o.order = 0;
      else if (v == "planes" || v == "1") o.order = 1;
      else return tool_error(kVerb, "--order zeilen|planes"), 2;
    } else if (a == "--pos") {
      int p[2];
      if (!value(&v) || !numbers(v, p, 2)) return tool_error(kVerb, "--pos X,Y"), 2;
      o.x = p[0];
      o.y = p[1];
    } else if (a == "--rect") {
      if (!value(&v) || !numbers(v, o.rect, 4)) return tool_error(kVerb, "--rect X1,Y1,X2,Y2"), 2;
    } else if (a == "--wandeln") {
      o.convert_colours = true;
    } else if (a == "--nearest") {
      o.nearest = true;
    } else if (!a.empty() && a[0] == '-') {
      // Anything that begins with a dash is taken as an option, so a file with such a name has to
      // be given with a path, as in ./-x.png.
      tool_error(kVerb, "unknown option " + a + " (see --help)");
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    tool_error(kVerb, "usage: mirda-tool convert IN OUT [options] (see --help)");
    return 2;
  }
  o.in_path = files[0];
  o.out_path = files[1];
  // The endings alone choose the conversion; the contents are not looked at here. A text file can
  // become a manual or a project, and the ending of the output decides which.
  const std::string e = extension(o.in_path), a = extension(o.out_path);
  if (e == "shb" && a == "png") return shb_to_png(o);
  if (e == "png" && a == "shb") return png_to_shb(o);
  if (e == "pcx" && a == "shb") return pcx_to_shb(o);
  if (e == "anl" && a == "txt") return anl_convert(o, true);
  if (e == "txt" && a == "anl") return anl_convert(o, false);
  if (e == "pda" && a == "txt") return pda_convert(o, true);
  if (e == "txt" && a == "pda") return pda_convert(o, false);
  if (e == "wav" && a == "voc") return sound_convert(o, true);
  if (e == "voc" && a == "wav") return sound_convert(o, false);
  tool_error(kVerb, "cannot convert ." + e + " to ." + a + " (see --help)");
  return 2;
}
