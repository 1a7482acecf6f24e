// Build-time tool: renders one SVG to a square PNG. Usage: quillbay_render_svg <in.svg> <out.png> <side>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <in.svg> <out.png> <side>\n", argv[0]);
    return 64;
  }
  // Must be set before QGuiApplication is constructed, because that is when Qt picks its platform
  // plugin; offscreen lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  // toInt gives 0 for text that is not a whole number, so "abc" is refused by side <= 0 just as
  // "0" and "-5" are.
  int side = QByteArray(argv[3]).toInt();
  if (!renderer.isValid() || side <= 0) {
    std::fprintf(stderr, "cannot render %s\n", argv[1]);
    return 1;
  }
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so whatever the drawing leaves bare needs this fill.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(0, 0, side, side));
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
