// Reads an 8-bit RGB or RGBA PNG (what the headless runner and Chromium's
// screenshots write) into { width, height, rgba }.
import { inflateSync } from 'node:zlib';

export function readPNG(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      type = data[9];
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const bpp = { 2: 3, 6: 4 }[type];
  if (!bpp) throw new Error(`PNG colour type ${type} not read here`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride);
  const row = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const base = y * (stride + 1);
    const filter = raw[base];
    for (let i = 0; i < stride; i++) {
      const x = raw[base + 1 + i];
      const a = i >= bpp ? row[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      let v;
      switch (filter) {
        case 0: v = x; break;
        case 1: v = x + a; break;
        case 2: v = x + b; break;
        case 3: v = x + ((a + b) >> 1); break;
        case 4: {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
          break;
        }
        default: throw new Error(`PNG filter ${filter}`);
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < bpp ? row[x * bpp + k] : 255;
    }
    prev.set(row);
  }
  return { width, height, rgba: out };
}

// The share of the logical picture's pixels that the screenshot shows in the
// same colour, reading the screenshot at the centre of each pixel's block
// (the picture is scaled by FACTOR, placed at OX, OY). Colours within TOL of
// each other per channel count as the same.
export function agreement(logical, shot, factor, ox, oy, tol = 8) {
  let same = 0;
  for (let y = 0; y < logical.height; y++) {
    for (let x = 0; x < logical.width; x++) {
      const sx = Math.floor(ox + (x + 0.5) * factor), sy = Math.floor(oy + (y + 0.5) * factor);
      const i = (y * logical.width + x) * 4, j = (sy * shot.width + sx) * 4;
      let ok = true;
      for (let k = 0; k < 3; k++) if (Math.abs(logical.rgba[i + k] - shot.rgba[j + k]) > tol) ok = false;
      if (ok) same++;
    }
  }
  return same / (logical.width * logical.height);
}

// The share of the picture's N x N blocks (from the top left) whose pixels all
// have one colour: 1 for a picture scaled up by exactly N.
export function wholeBlocks(pic, n) {
  let whole = 0, all = 0;
  for (let by = 0; by + n <= pic.height; by += n) {
    for (let bx = 0; bx + n <= pic.width; bx += n) {
      all++;
      const first = (by * pic.width + bx) * 4;
      let same = true;
      for (let y = by; y < by + n && same; y++) {
        for (let x = bx; x < bx + n; x++) {
          const i = (y * pic.width + x) * 4;
          if (pic.rgba[i] !== pic.rgba[first] || pic.rgba[i + 1] !== pic.rgba[first + 1] || pic.rgba[i + 2] !== pic.rgba[first + 2]) {
            same = false;
            break;
          }
        }
      }
      if (same) whole++;
    }
  }
  return whole / all;
}
