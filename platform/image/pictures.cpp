/*
 * Decodes BMP and PNG data into 0xRRGGBB pixels with an optional alpha plane, hands JPEG data to
 * DecodeJpeg, and writes 24-bit BMP files. ReadPictureFile loads the bytes and passes them to
 * DecodePicture, which picks the decoder by the leading bytes and not by the file name. The BMP
 * and PNG decoders reset the picture, check its sides against maxSide before taking pixel memory,
 * and give refusals up through Fail. The alpha plane stays empty unless the source declares alpha.
 */
#include "platform/image/pictures.h"

#include "core/text_file.h"
#include "platform/image/jpeg_decode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace tav {

namespace {

// A picture file larger than this is not read into memory (an 8192 x 8192 picture of 32
// bits per pixel is 256 MB as BMP).
constexpr uint64_t MaxPictureFileBytes = 300ull * 1024 * 1024;

// Built from single bytes, so it works at odd addresses and on any host byte order.
uint32_t Le16(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Le32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns false so that a decoder can set the reason and refuse in one statement; why may be null.
bool Fail(std::string *why, const char *text) {
    if (why)
        *why = text;
    return false;
}

// The value of the bits of word under mask, scaled to 0..255.
uint32_t MaskedChannel(uint32_t word, uint32_t mask) {
    // A zero mask must leave here, as the loop below would never find a set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    const uint32_t value = (word >> shift) & mask;
    // The mask is now shifted down and equals the channel's largest value. With mask 0x7C00 it is
    // 31, so a value of 16 becomes 16 * 255 / 31 = 131. The product is taken in 64 bits because a
    // wide mask would overflow 32.
    return mask == 255 ? value : uint32_t(uint64_t(value) * 255 / mask);
}

} // namespace

bool DecodeBmp(const unsigned char *data, size_t size, Picture &picture, int maxSide,
               std::string *why) {
    picture = Picture();
    // 26 bytes are the 14-byte file header plus the smallest, 12-byte, info header, which covers
    // the two reads that follow.
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M')
        return Fail(why, "not a BMP picture");
    const uint32_t offset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    // Summed in 64 bits, so a huge headerSize cannot wrap round and pass.
    if (headerSize < 12 || uint64_t(14) + headerSize > size)
        return Fail(why, "BMP header cut short");
    const unsigned char *h = data + 14;
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, coloursUsed = 0;
    // The 12-byte header has 16-bit sides and no compression or colour count, so those two stay 0.
    if (headerSize == 12) {
        width = Le16(h + 4);
        height = int16_t(Le16(h + 6));
        bits = Le16(h + 10);
    } else {
        if (headerSize < 40)
            return Fail(why, "BMP header cut short");
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        coloursUsed = Le32(h + 32);
    }
    // A negative height marks rows stored from the top down. Being 64-bit, height can be negated
    // even at the lowest 32-bit value.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return Fail(why, "BMP picture size refused");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(why, "BMP bit depth not supported");
    // Colour masks of 32-bit pictures: the default BGRX, or the file's own (BITFIELDS).
    uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF, alphaMask = 0;
    if (compression == 3 && bits == 32) {
        // Headers of 52 bytes or more contain the masks; for shorter ones they are read right
        // after the header. At 40 bytes both expressions give the same address.
        const unsigned char *m = headerSize >= 52 ? h + 40 : data + 14 + headerSize;
        if (m + 12 > data + size)
            return Fail(why, "BMP header cut short");
        redMask = Le32(m);
        greenMask = Le32(m + 4);
        blueMask = Le32(m + 8);
        if (headerSize >= 56)
            alphaMask = Le32(h + 52);
    } else if (compression != 0) {
        return Fail(why, "compressed BMP pictures are not supported");
    }
    // The palette of 1, 4 and 8-bit pictures follows the header.
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t entrySize = headerSize == 12 ? 3 : 4;
        // A colour count of 0 stands for the full palette of the depth, such as 16 entries at 4
        // bits.
        uint32_t count = coloursUsed ? coloursUsed : (1u << bits);
        if (count > 256)
            count = 256;
        const uint64_t start = 14 + uint64_t(headerSize);
        // Files often hold fewer entries than the depth allows: the pixels start after them.
        if (offset > start && (offset - start) / entrySize < count)
            count = uint32_t((offset - start) / entrySize);
        if (start + uint64_t(count) * entrySize > size)
            return Fail(why, "BMP palette cut short");
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char *e = data + start + uint64_t(i) * entrySize;
            // Entries are stored blue, green, red; the fourth byte of the longer form is skipped.
            palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving (120 + 31) /
    // 32 * 4 = 16 bytes.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // offset is tested first, so size - offset cannot wrap below zero.
    if (offset > size || stride * uint64_t(height) > size - offset)
        return Fail(why, "BMP pixels cut short");
    picture.image = MakeImage(int(width), int(height));
    const bool hasAlpha = alphaMask != 0;
    if (hasAlpha)
        picture.alpha.assign(size_t(width) * size_t(height), 255);
    for (int64_t row = 0; row < height; ++row) {
        const unsigned char *src = data + offset + stride * uint64_t(row);
        // Without the top-down mark the file's first row is the bottom one and lands at height -
        // 1.
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t *out = picture.image.Pixels.data() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t colour = 0;
            if (bits <= 8) {
                const uint64_t bit = uint64_t(x) * bits;
                const unsigned byte = src[bit / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8,
                // so byte 1 is shifted right by 4; x = 3 starts at bit 12 and the shift is 0.
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A short palette can leave indexes without an entry; they turn black.
                colour = index < palette.size() ? palette[index] : 0;
            } else if (bits == 24) {
                const unsigned char *p = src + x * 3;
                colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                const uint32_t word = Le32(src + x * 4);
                colour = MaskedChannel(word, redMask) << 16 | MaskedChannel(word, greenMask) << 8 |
                         MaskedChannel(word, blueMask);
                if (hasAlpha)
                    picture.alpha[size_t(y) * size_t(width) + size_t(x)] =
                        uint8_t(MaskedChannel(word, alphaMask));
            }
            out[x] = colour;
        }
    }
    return true;
}

bool DecodePng(const unsigned char *data, size_t size, Picture &picture, int maxSide,
               std::string *why) {
    picture = Picture();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&png, data, size))
        return Fail(why, "not a PNG picture");
    if (png.width < 1 || png.height < 1 || png.width > unsigned(maxSide) ||
        png.height > unsigned(maxSide)) {
        png_image_free(&png);
        return Fail(why, "PNG picture size refused");
    }
    // Must be read before format is overwritten, since RGBA sets the alpha flag for every picture.
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on format, so the buffer is sized only after RGBA was chosen.
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks for tightly packed rows, which lets the copy below step 4 bytes per
    // pixel without regard to row ends.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return Fail(why, "PNG picture damaged");
    }
    picture.image = MakeImage(int(png.width), int(png.height));
    if (hasAlpha)
        picture.alpha.resize(picture.image.Pixels.size());
    const unsigned char *p = rgba.data();
    for (size_t i = 0; i < picture.image.Pixels.size(); ++i, p += 4) {
        picture.image.Pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (hasAlpha)
            picture.alpha[i] = p[3];
    }
    return true;
}

bool DecodePicture(const unsigned char *data, size_t size, Picture &picture, int maxSide,
                   std::string *why) {
    picture = Picture();
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, picture, maxSide, why);
    // The length is checked before the signature test, which reads 8 bytes.
    if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0)
        return DecodePng(data, size, picture, maxSide, why);
    // DecodeJpeg receives only the image, so alpha stays empty from the reset above.
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return DecodeJpeg(data, size, picture.image, why, unsigned(maxSide));
    return Fail(why, "not a picture");
}

bool ReadPictureFile(const std::string &path, Picture &picture, int maxSide, std::string *why) {
    picture = Picture();
    // Opened at its end so that tellg gives the length, which is checked before the memory is
    // taken.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Fail(why, "cannot open the file");
    const std::streamoff length = in.tellg();
    if (length < 0 || uint64_t(length) > MaxPictureFileBytes)
        return Fail(why, "file too large");
    // An empty file passes through here with no bytes and is refused by DecodePicture as not a
    // picture.
    std::string bytes(size_t(length), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), length))
        return Fail(why, "cannot read the file");
    return DecodePicture(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                         picture, maxSide, why);
}

// Builds a whole BMP file in memory: 14 + 40 = 54 header bytes, then the padded rows. Negative
// sides count as 0, which leaves only the header. Pixels must hold Width x Height entries, as the
// count is not checked here.
std::string EncodeBmp24(const Image &image) {
    const uint32_t w = uint32_t(image.Width > 0 ? image.Width : 0);
    const uint32_t h = uint32_t(image.Height > 0 ? image.Height : 0);
    // Rounded up to a multiple of 4: a width of 5 gives (15 + 3) / 4 * 4 = 16.
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = stride * h;
    // The zero fill also serves the header fields not set below, such as compression, and the
    // padding at the end of each row.
    std::string out(54 + size_t(pixelBytes), '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = char(v & 255);
        out[at + 1] = char((v >> 8) & 255);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    put32(38, 2835);
    put32(42, 2835);
    for (uint32_t y = 0; y < h; ++y) {
        // The positive height in the header means bottom-up rows, so row 0 of the image goes last.
        char *row = out.data() + 54 + size_t(h - 1 - y) * stride;
        const uint32_t *src = image.Pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            row[x * 3] = char(src[x] & 255);
            row[x * 3 + 1] = char((src[x] >> 8) & 255);
            row[x * 3 + 2] = char((src[x] >> 16) & 255);
        }
    }
    return out;
}

bool WriteBmpFile(const std::string &path, const Image &image) {
    // EncodeBmp24 would turn an empty picture into a bare header, so it is refused before a file
    // is written.
    if (image.Width < 1 || image.Height < 1)
        return false;
    return WriteFileAtomically(path, EncodeBmp24(image));
}

} // namespace tav
