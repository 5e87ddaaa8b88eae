// marlune-makepics HOME: paints the program's pictures into HOME/pic1 (and
// the busy animation HOME/bar.gif). Every picture is drawn here; none is
// taken from anywhere else.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

namespace {

// A failed write ends the whole program with status 1, so the pictures after it are not written.
void Save(const QImage& img, const QString& path, const char* format) {
    if (!img.save(path, format)) {
        std::fprintf(stderr, "marlune-makepics: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The border is inset by 2 pixels so the 2-pixel pen stays inside the image, and the 12% stop
// gives a lighter band at the top where the title sits.
QImage Background(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(70, 110, 170));
    g.setColorAt(0.12, QColor(40, 72, 124));
    g.setColorAt(1, QColor(24, 42, 74));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 185, 230), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 14, 14);
    QFont f(QStringLiteral("DejaVu Sans"), 15, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(225, 235, 250));
    p.drawText(QRect(16, 8, 170, 34), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Marlune"));
    return img;
}

// Both splash pictures share this fixed 318x156 size and diagonal gradient, and differ only in the
// centred line under the title.
QImage Splash(const QString& line) {
    QImage img(318, 156, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 318, 156);
    g.setColorAt(0, QColor(54, 96, 160));
    g.setColorAt(1, QColor(20, 36, 66));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(240, 245, 255));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Bold));
    p.drawText(QRect(0, 28, 318, 60), Qt::AlignCenter, QStringLiteral("Marlune"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    p.drawText(QRect(0, 92, 318, 24), Qt::AlignCenter, line);
    return img;
}

// With restore true it draws two overlapping frames, and otherwise a single larger frame, all on a
// 16x12 tile.
QImage Glyph(bool restore) {
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(QColor(60, 100, 170));
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 1.5));
    if (restore) {
        p.drawRect(5, 1, 8, 6);
        p.drawRect(2, 4, 8, 6);
    } else {
        p.drawRect(3, 2, 10, 8);
    }
    return img;
}

// The paging button of the news lists: an arrow to the next page or back.
QImage PageArrow(bool forward) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(223, 232, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(44, 79, 134));
    // Both triangles span rows 3 to 13 of the 16x16 tile and mirror each other about its middle.
    const QPointF next[] = {{5, 3}, {12, 8}, {5, 13}};
    const QPointF back[] = {{11, 3}, {4, 8}, {11, 13}};
    p.drawPolygon(forward ? next : back, 3);
    return img;
}

// The ARGB format with a transparent fill leaves the corners outside the circle see-through.
QImage TrayIcon() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(44, 79, 134));
    p.setPen(QPen(QColor(200, 215, 240), 2));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return img;
}

// Qt reads GIF but does not write it, so the busy animation is written by
// hand: 8-bit codes with a clear code every 126 pixels keep the LZW stream
// uncompressed and byte-aligned.
void WriteBusyGif(const QString& path) {
    // The bar steps w / frames = 7 pixels per frame, so over 8 frames it moves from x 0 to x 49.
    const int w = 60, h = 10, frames = 8;
    QByteArray out("GIF89a");
    auto u16 = [&](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    u16(w);
    u16(h);
    // The low three bits, 6, give a table of 2^(6+1) = 128 colours, matching the loop below.
    out.append(char(0xF6));  // global table, 128 entries
    out.append('\0');
    out.append('\0');
    // Only index 0 (the background) and index 1 (the bar) are ever used, and the other entries are
    // black filler.
    for (int i = 0; i < 128; ++i) {
        const QColor c = i == 0 ? QColor(44, 79, 134) : i == 1 ? QColor(140, 190, 255) : QColor(0, 0, 0);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
    for (int f = 0; f < frames; ++f) {
        // This graphic control block sets no transparency, and the two bytes after it hold the
        // frame delay in hundredths of a second.
        out.append("\x21\xF9\x04\x00", 4);
        u16(12);  // 120 ms a frame
        out.append("\x00\x00", 2);
        out.append(',');
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        out.append('\0');
        // A minimum code size of 7 makes 128 the clear code and 129 the end code. Clearing every
        // 126 pixels keeps the decoder's table below 256 entries, so every code stays 8 bits wide.
        out.append(char(7));  // minimum code size
        QByteArray codes;
        int run = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (run == 0) codes.append(char(128));  // clear
                // Frame 7 gives pos 49, so the bar would reach x 60 and is cut at the right edge,
                // which is x 59. The y test limits the bar to rows 2 to 7.
                const int pos = f * (w / frames);
                codes.append(char(x >= pos && x < pos + 12 && y > 1 && y < h - 2 ? 1 : 0));
                // The run counter goes on across row ends, so clear codes fall at pixels 0, 126,
                // 252, 378 and 504.
                run = (run + 1) % 126;
            }
        }
        codes.append(char(129));  // end of information
        // The 600 pixels plus 5 clear codes and the end code make 606 bytes, which are written as
        // sub-blocks of 255, 255 and 96 bytes, each with its own length byte.
        for (int i = 0; i < codes.size(); i += 255) {
            const QByteArray block = codes.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        // A zero-length block ends the frame's image data, and the ';' after the last frame ends
        // the file.
        out.append('\0');
    }
    out.append(';');
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "marlune-makepics: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is set before QGuiApplication is built, so painting and fonts work without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: marlune-makepics HOME\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString pic = home + QStringLiteral("/pic1/");
    // The result of mkpath is not checked, so a directory that cannot be made shows up at the
    // first Save.
    QDir().mkpath(pic);
    Save(Splash(QStringLiteral("Loading...")), pic + QStringLiteral("loading.jpg"), "JPG");
    Save(Splash(QStringLiteral("Saving...")), pic + QStringLiteral("saving.jpg"), "JPG");
    Save(Background(801, 599), pic + QStringLiteral("Back.jpg"), "JPG");
    Save(Background(1024, 738), pic + QStringLiteral("Back1.jpg"), "JPG");
    Save(Glyph(false), pic + QStringLiteral("Max.bmp"), "BMP");
    Save(Glyph(true), pic + QStringLiteral("Max_Min.bmp"), "BMP");
    Save(TrayIcon(), pic + QStringLiteral("normal.ico"), "ICO");
    Save(PageArrow(true), pic + QStringLiteral("LV1.bmp"), "BMP");
    Save(PageArrow(false), pic + QStringLiteral("LV.bmp"), "BMP");
    WriteBusyGif(home + QStringLiteral("/bar.gif"));
    std::printf("pictures written to %s\n", qPrintable(pic));
    return 0;
}
