#pragma once

// Pictures of the resources for screens of any scale: a picture "name.xpm" may have a
// drawing twice as large beside it, "name@2x.xpm", which a screen that scales by 2 shows
// in its place, so that it stays crisp instead of being enlarged.

#include <QIcon>
#include <QPixmap>
#include <QString>

// The picture as an icon with both drawings (the second where there is one).
QIcon AfxLoadIcon(const QString& path);

// The picture drawn for a screen of this pixel ratio: the large drawing, marked as one
// of ratio 2, where the ratio is above 1 and there is one; else the picture itself.
QPixmap AfxLoadBitmap(const QString& path, qreal dDevicePixelRatio);

// The name of the large drawing of a picture.
QString AfxDoubleSizeName(const QString& path);
