#pragma once
// Pictures of the viewer's views as PNG, SVG or PDF files, chosen by the
// file name's extension. The picture is drawn into memory and the file
// written as a whole, so a failed export leaves an existing file as it was.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace satrove {

enum class ImageFormat { Png, Svg, Pdf };

// The format named by a path's extension (any case); PNG when it names none.
ImageFormat ImageFormatOf(const QString& path);

using PaintFunction = std::function<void(QPainter& painter, const QSize& size)>;

// The picture's bytes in a format.
QByteArray RenderPicture(const PaintFunction& paint, const QSize& size, ImageFormat format, const QString& title);

// Renders and writes a picture; throws IoError naming the file.
void ExportPicture(const QString& path, const PaintFunction& paint, const QSize& size, const QString& title);

// The filter of the save dialog.
QString PictureFilter();

// The name an export dialog proposes: beside the RAW file, its base name
// followed by `ending` ("_mapa.png" for "/prace/pomiar.raw" gives
// "/prace/pomiar_mapa.png"); empty when no file is open.
QString PathBesideRaw(const QString& rawPath, const QString& ending);

} // namespace satrove
