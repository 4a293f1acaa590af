/*
 * Renders a picture through a caller's paint function into PNG, SVG or PDF bytes and writes them
 * to a file. The path's suffix picks the format, and the same function draws to each device in the
 * same coordinates, so a view needs one painting routine for all three. Rendering finishes before
 * the file is touched.
 */
#include "viewer/ImageExport.h"

#include "platform/WholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace satrove {

QString PathBesideRaw(const QString& rawPath, const QString& ending) {
    if (rawPath.isEmpty())
        return {};
    const QFileInfo raw(rawPath);
    // Only the last suffix is dropped, so "a.b.raw" becomes "a.b" plus the ending.
    return raw.absoluteDir().filePath(raw.completeBaseName() + ending);
}

ImageFormat ImageFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "svg")
        return ImageFormat::Svg;
    if (suffix == "pdf")
        return ImageFormat::Pdf;
    // Any other suffix, such as "jpg", also ends up here and yields PNG data.
    return ImageFormat::Png;
}

QString PictureFilter() { return QObject::tr("Obraz PNG (*.png);;Grafika SVG (*.svg);;Dokument PDF (*.pdf)"); }

QByteArray RenderPicture(const PaintFunction& paint, const QSize& size, ImageFormat format, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite); // in memory; the file is written whole below
    switch (format) {
    case ImageFormat::Png: {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is filled before anything is painted.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            paint(painter, size);
        }
        image.save(&buffer, "PNG");
        break;
    }
    case ImageFormat::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // The view box equals the size, so one painter unit is one unit of the drawing.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(title);
        generator.setDescription(QObject::tr("Epokar, przeglądarka plików RAW"));
        // Declared after the generator, the painter is destroyed first, and both are gone before
        // the bytes are returned. The PDF case depends on the same order.
        QPainter painter(&generator);
        paint(painter, size);
        break;
    }
    case ImageFormat::Pdf: {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator("Epokar");
        writer.setResolution(72); // one pixel is one point
        // ExactMatch keeps the page at the given size instead of snapping to a similar standard
        // one.
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        paint(painter, size);
        break;
    }
    }
    return bytes;
}

void ExportPicture(const QString& path, const PaintFunction& paint, const QSize& size, const QString& title) {
    const QByteArray bytes = RenderPicture(paint, size, ImageFormatOf(path), title);
    // The length is passed along because the bytes may contain zeros.
    WriteWholeFile(path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace satrove
