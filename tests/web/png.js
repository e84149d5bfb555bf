// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes an 8-bit RGB or RGBA, or a palette or grey PNG of 1 to 8 bits (non-interlaced), into 0xRRGGBB pixels.
'use strict';
const zlib = require('zlib');

function decode(buf) {
  const sig = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  for (let i = 0; i < 8; i++) if (buf[i] !== sig[i]) throw new Error('not a PNG');
  let off = 8, w = 0, h = 0, depth = 0, type = 0, interlace = 0, palette = null;
  const idat = [];
  while (off < buf.length) {
    const len = buf.readUInt32BE(off), kind = buf.toString('latin1', off + 4, off + 8);
    const data = buf.subarray(off + 8, off + 8 + len);
    if (kind === 'IHDR') {
      w = data.readUInt32BE(0); h = data.readUInt32BE(4);
      depth = data[8]; type = data[9]; interlace = data[12];
    } else if (kind === 'PLTE') {
      palette = data;
    } else if (kind === 'IDAT') {
      idat.push(data);
    } else if (kind === 'IEND') {
      break;
    }
    off += 12 + len;
  }
  const channels = {2: 3, 6: 4, 3: 1, 0: 1}[type];
  const packed = (type === 3 || type === 0) && [1, 2, 4].includes(depth);
  if ((depth !== 8 && !packed) || !channels || interlace) throw new Error('PNG form not handled: depth ' + depth + ' type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = packed ? 1 : channels, stride = packed ? Math.ceil(w * depth / 8) : w * bpp;
  const sample = (x) => packed ? (cur[(x * depth) >> 3] >> (8 - depth - ((x * depth) & 7))) & ((1 << depth) - 1) : cur[x];
  const cur = Buffer.alloc(stride), prev = Buffer.alloc(stride);
  const px = new Uint32Array(w * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = row[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = v & 0xFF;
    }
    for (let x = 0; x < w; x++) {
      let r, g, bl;
      if (type === 3) { const k = sample(x) * 3; r = palette[k]; g = palette[k + 1]; bl = palette[k + 2]; }
      else if (type === 0) { r = g = bl = packed ? sample(x) * 255 / ((1 << depth) - 1) : cur[x]; }
      else { r = cur[x * bpp]; g = cur[x * bpp + 1]; bl = cur[x * bpp + 2]; }
      px[y * w + x] = (r << 16 | g << 8 | bl) >>> 0;
    }
    cur.copy(prev);
  }
  return {w, h, px};
}

function fromDataUrl(url) {
  return decode(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

module.exports = {decode, fromDataUrl};
