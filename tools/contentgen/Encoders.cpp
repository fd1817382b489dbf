/*
 * Turns images and audio samples into complete files held in strings. The image encoders start
 * from Rgba8 bytes, four per pixel: PNG, TGA and JPEG go through stb_image_write, whose callback
 * appends to the result, while DDS and cursor files are laid out by hand. WAV is written by hand
 * too, and Ogg feeds samples to libvorbis in blocks, draining packets into pages after each. No
 * state outlives a call.
 */
#include "Encoders.h"

#include <stb_image_write.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace contentgen {

namespace {

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Writes the low bytes of value, least significant first, whatever the host's byte order: 40 in 4
// bytes gives 28 00 00 00.
void putLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Clamping first keeps loud samples from wrapping; the scale is symmetric, so -1 gives -32767 and
// -32768 never occurs.
int16_t pcm16(float sample) {
  return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

std::string EncodePng(const Image& image) {
  std::vector<uint8_t> rgba = image.Rgba8();
  std::string out;
  stbi_write_png_to_func(appendBytes, &out, image.Width(), image.Height(), 4, rgba.data(), image.Width() * 4);
  return out;
}

std::string EncodeTga(const Image& image) {
  std::vector<uint8_t> rgba = image.Rgba8();
  std::string out;
  stbi_write_tga_to_func(appendBytes, &out, image.Width(), image.Height(), 4, rgba.data());
  return out;
}

std::string EncodeJpeg(const Image& image, int quality) {
  std::vector<uint8_t> rgba = image.Rgba8();
  std::vector<uint8_t> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  // Alpha is dropped without blending, so a transparent pixel keeps its stored colour.
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  std::string out;
  stbi_write_jpg_to_func(appendBytes, &out, image.Width(), image.Height(), 3, rgb.data(), quality);
  return out;
}

std::string EncodeDdsCube(const std::vector<Image>& faces) {
  const uint32_t edge = uint32_t(faces.front().Width());
  // The header: caps with the texture and complex bits, caps2 with the cube map and its six faces.
  const uint32_t header[31] = {124, 0x1007, edge, edge, edge * 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1008, 0xFE00, 0, 0, 0};
  std::string out = "DDS ";
  for (uint32_t word : header) putLE(out, word, 4);
  for (const Image& face : faces) {
    std::vector<uint8_t> rgba = face.Rgba8();
    // The masks in the header put blue in the lowest byte, hence red and blue swap places.
    for (size_t i = 0; i < rgba.size(); i += 4) out += {char(rgba[i + 2]), char(rgba[i + 1]), char(rgba[i]), char(rgba[i + 3])};
  }
  return out;
}

std::string EncodeCursor(const Image& image, int hotX, int hotY) {
  int width = image.Width(), height = image.Height();
  std::vector<uint8_t> rgba = image.Rgba8();
  // Mask rows hold one bit per pixel, padded to 32 bits: a width of 48 gives 79 / 32 = 2 words, 8
  // bytes.
  int maskStride = ((width + 31) / 32) * 4;
  std::string bitmap;
  putLE(bitmap, 40, 4);  // BITMAPINFOHEADER; the height counts colour and mask together
  putLE(bitmap, uint32_t(width), 4);
  putLE(bitmap, uint32_t(height * 2), 4);
  putLE(bitmap, 1, 2);
  putLE(bitmap, 32, 2);
  putLE(bitmap, 0, 4);
  putLE(bitmap, uint32_t(width * height * 4 + maskStride * height), 4);
  for (int i = 0; i < 4; ++i) putLE(bitmap, 0, 4);
  // Rows go bottom up, as a positive height in the header means.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      bitmap.insert(bitmap.end(), {char(p[2]), char(p[1]), char(p[0]), char(p[3])});
    }
  for (int y = height - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(maskStride), '\0');
    // A set mask bit means transparent; x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < width; ++x)
      if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] < 128) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
    bitmap += row;
  }
  std::string out;
  putLE(out, 0, 2);  // reserved, type 2 (cursor), one image
  putLE(out, 2, 2);
  putLE(out, 1, 2);
  // One byte cannot hold 256, so the format writes that size as 0.
  out.push_back(char(width >= 256 ? 0 : width));
  out.push_back(char(height >= 256 ? 0 : height));
  putLE(out, 0, 2);
  putLE(out, uint32_t(hotX), 2);
  putLE(out, uint32_t(hotY), 2);
  putLE(out, uint32_t(bitmap.size()), 4);
  putLE(out, 6 + 16, 4);
  return out + bitmap;
}

std::string EncodeWav(const std::vector<float>& samples, int rate, int channels) {
  std::string data;
  data.reserve(samples.size() * 2);
  for (float s : samples) putLE(data, uint16_t(pcm16(s)), 2);
  std::string out = "RIFF";
  // 36 counts what follows this field before the samples: 4 for WAVE, 24 for the fmt chunk, 8 for
  // the data chunk's head.
  putLE(out, uint32_t(36 + data.size()), 4);
  out += "WAVEfmt ";
  putLE(out, 16, 4);
  putLE(out, 1, 2);
  putLE(out, uint32_t(channels), 2);
  putLE(out, uint32_t(rate), 4);
  putLE(out, uint32_t(rate * channels * 2), 4);
  putLE(out, uint32_t(channels * 2), 2);
  putLE(out, 16, 2);
  out += "data";
  putLE(out, uint32_t(data.size()), 4);
  return out + data;
}

std::string EncodeOgg(const std::vector<float>& samples, int rate, int channels, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, quality);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x51554E4D);  // a fixed serial number keeps the bytes reproducible
  std::string out;
  ogg_page page;
  auto pages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
      out.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
    }
  };
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing closes the header pages here, so the audio starts on a fresh page as Vorbis in Ogg
  // requires.
  pages(true);
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // The null packet leaves the output to the bitrate manager, from which the loop below
      // collects it.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        pages(false);
      }
    }
  };
  // A frame is one sample per channel; leftover samples that do not fill a frame are dropped.
  size_t frames = samples.size() / size_t(channels);
  for (size_t at = 0; at < frames; at += 4096) {
    size_t count = std::min<size_t>(4096, frames - at);
    float** buffer = vorbis_analysis_buffer(&dsp, int(count));
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
    vorbis_analysis_wrote(&dsp, int(count));
    drain();
  }
  // Zero samples mark the end of the stream. The encoder then finishes its last blocks and sets
  // the end position that trims them to the true length, so the drain and the flush must follow.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  pages(true);
  // The info goes last, since the dsp state points to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace contentgen
