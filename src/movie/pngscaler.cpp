// SPDX-License-Identifier: MIT
// Row-by-row PNG decoding with area averaging to the drawn size.
#include "pngscaler.h"

#include <QIODevice>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace movie {

namespace {

void readFrom(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "truncated");
}

// A broken file is reported by the null picture, not on the terminal.
[[noreturn]] void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignored(png_structp, png_const_charp) { }

// How the source cells along one axis fall on the output cells: cell i
// gives `first[i]` of itself to output cell `to[i]` and the rest to the next.
struct Spread
{
    std::vector<int> to;
    std::vector<float> first;
};

Spread spreadOf(int source, int out)
{
    Spread s;
    s.to.resize(size_t(source));
    s.first.resize(size_t(source));
    const double step = double(source) / out; // source cells per output cell
    for (int i = 0; i < source; ++i) {
        const int o = std::min(int(i / step), out - 1);
        const double edge = (o + 1) * step; // where output cell o ends
        s.to[size_t(i)] = o;
        s.first[size_t(i)] = float(std::clamp(edge - i, 0.0, 1.0));
    }
    return s;
}

struct Job
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0, height = 0;
    bool alpha = false;
    QImage *out = nullptr;
    std::vector<png_byte> *row = nullptr;
    std::vector<float> *line = nullptr; // the current source row, shrunk across
    std::vector<float> *acc = nullptr; // two output rows being summed
    const Spread *across = nullptr;
    const Spread *down = nullptr;
};

void flush(const Job &job, int y, float *sum, float scale)
{
    auto *dst = reinterpret_cast<QRgb *>(job.out->scanLine(y));
    const int w = job.out->width();
    for (int x = 0; x < w; ++x) {
        const float *p = sum + 4 * x;
        auto channel = [scale](float v) {
            return int(std::clamp(v * scale + 0.5f, 0.f, 255.f));
        };
        dst[x]
            = qRgba(channel(p[0]), channel(p[1]), channel(p[2]), job.alpha ? channel(p[3]) : 255);
    }
}

// Everything that can fail inside libpng runs here, with no object of its
// own for the jump to skip.
bool run(Job &job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    const int w = job.out->width(), h = job.out->height();
    const float scale = float(w) * float(h) / (float(job.width) * float(job.height));
    float *acc = job.acc->data();
    float *line = job.line->data();
    int current = 0; // the output row acc[0] sums
    for (int r = 0; r < job.height; ++r) {
        png_read_row(job.png, job.row->data(), nullptr);
        std::fill(job.line->begin(), job.line->end(), 0.f);
        const png_byte *src = job.row->data();
        for (int i = 0; i < job.width; ++i, src += 4) {
            // Averaged with the colour weighted by its coverage, as drawn.
            const float a = job.alpha ? src[3] : 255.f;
            const float k = job.alpha ? a / 255.f : 1.f;
            const float px[4] = {src[0] * k, src[1] * k, src[2] * k, a};
            const int o = job.across->to[size_t(i)];
            const float f = job.across->first[size_t(i)];
            float *d = line + 4 * o;
            for (int c = 0; c < 4; ++c)
                d[c] += px[c] * f;
            if (f < 1.f && o + 1 < w) {
                for (int c = 0; c < 4; ++c)
                    d[4 + c] += px[c] * (1.f - f);
            }
        }
        const int o = job.down->to[size_t(r)];
        const float f = job.down->first[size_t(r)];
        while (current < o) { // rows before o are complete
            flush(job, current, acc, scale);
            std::copy(acc + 4 * w, acc + 8 * w, acc);
            std::fill(acc + 4 * w, acc + 8 * w, 0.f);
            ++current;
        }
        for (int x = 0; x < 4 * w; ++x) {
            acc[x] += line[x] * f;
            acc[4 * w + x] += line[x] * (1.f - f);
        }
    }
    for (; current < h; ++current) {
        flush(job, current, acc, scale);
        std::copy(acc + 4 * w, acc + 8 * w, acc);
        std::fill(acc + 4 * w, acc + 8 * w, 0.f);
    }
    png_read_end(job.png, nullptr);
    return true;
}

bool readHeader(Job &job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_read_info(job.png, job.info);
    return true;
}

bool setUp(Job &job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    // Every kind of PNG as 8-bit R, G, B, A in that order.
    png_set_expand(job.png);
    png_set_strip_16(job.png);
    png_set_gray_to_rgb(job.png);
    png_set_add_alpha(job.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(job.png, job.info);
    return png_get_rowbytes(job.png, job.info) == png_size_t(job.width) * 4;
}

} // namespace

std::optional<QImage> decodePngScaled(QIODevice &device, const QSize &size)
{
    if (device.peek(8) != QByteArray("\x89PNG\r\n\x1a\n", 8) || size.isEmpty())
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, ignored);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &device, readFrom);
    Job job;
    job.png = png;
    job.info = info;
    std::optional<QImage> result;
    if (!readHeader(job)) {
        result = QImage();
    } else {
        job.width = int(png_get_image_width(png, info));
        job.height = int(png_get_image_height(png, info));
        const int colour = png_get_color_type(png, info);
        job.alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
        const bool shrinks = size.width() < job.width && size.height() <= job.height;
        if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || !shrinks
            || job.width > (1 << 16) || job.height > (1 << 16)) {
            result = std::nullopt;
        } else if (!setUp(job)) {
            result = QImage();
        } else {
            QImage out(size,
                       job.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            std::vector<png_byte> row(size_t(job.width) * 4);
            std::vector<float> line(size_t(size.width()) * 4 + 4);
            std::vector<float> acc(size_t(size.width()) * 8);
            const Spread across = spreadOf(job.width, size.width());
            const Spread down = spreadOf(job.height, size.height());
            job.out = &out;
            job.row = &row;
            job.line = &line;
            job.acc = &acc;
            job.across = &across;
            job.down = &down;
            if (!out.isNull() && run(job))
                result = out;
            else
                result = QImage();
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace movie
