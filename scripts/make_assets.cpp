// Draws the program's mark (a disk gauge on navy with the freed share in
// green) and writes assets/icon.ico and assets/logo_{44,66,88}.png.
// Build and run through make-assets.sh.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

QImage draw_mark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;

    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    p.fillPath(tile, QColor("#0F2A4A"));

    // The disk: a thick ring, most of it in use (light), the freed part green.
    const double ring = s * 0.15;
    const QRectF gauge(s * 0.18 + ring / 2, s * 0.18 + ring / 2, s * 0.64 - ring, s * 0.64 - ring);
    QPen used(QColor("#B6C6DB"), ring, Qt::SolidLine, Qt::FlatCap);
    p.setPen(used);
    p.drawArc(gauge, 96 * 16, 250 * 16);
    QPen freed(QColor("#22C55E"), ring, Qt::SolidLine, Qt::FlatCap);
    p.setPen(freed);
    p.drawArc(gauge, 352 * 16, 98 * 16);

    // The hub: a white dot at the centre.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#FFFFFF"));
    const double hub = s * 0.13;
    p.drawEllipse(QPointF(s / 2, s / 2), hub, hub);
    return image;
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ICO file whose images are stored as PNG, one per size.
bool write_ico(const QString& file, const std::vector<int>& sizes) {
    QByteArray out;
    const auto u16 = [&out](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto u32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    std::vector<QByteArray> images;
    for (int size : sizes)
        images.push_back(png_bytes(draw_mark(size)));
    u16(0);
    u16(1);
    u16(static_cast<quint16>(sizes.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const char dim = static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        out.append(dim).append(dim).append('\0').append('\0');
        u16(1);
        u16(32);
        u32(static_cast<quint32>(images[i].size()));
        u32(offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        out.append(image);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ICO fields are little-endian");
    const QString dir = argc > 1 ? argv[1] : "assets";
    bool ok = write_ico(dir + "/icon.ico", {16, 24, 32, 48, 64, 128, 256});
    for (int size : {44, 66, 88}) {
        ok = draw_mark(size).save(QString("%1/logo_%2.png").arg(dir).arg(size), "PNG") && ok;
    }
    std::puts(ok ? "assets written" : "writing the assets failed");
    return ok ? 0 : 1;
}
