/*
 * Loads a picture together with its double-size drawing: both loaders build the second file name
 * from the first and treat a drawing that fails to load as absent.
 */
#include "Pictures.h"

QString AfxDoubleSizeName(const QString& path)
{
    const qsizetype nDot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype nSlash = path.lastIndexOf(QLatin1Char('/'));
    // With no dot in the last part of the path, or only a leading one, the suffix goes at the end:
    // "a.b/c" has its dot at 1 and its slash at 3, so it becomes "a.b/c@2x".
    if (nDot <= nSlash + 1)
        return path + QStringLiteral("@2x");
    return path.left(nDot) + QStringLiteral("@2x") + path.mid(nDot);
}

QIcon AfxLoadIcon(const QString& path)
{
    QIcon icon;
    const QPixmap picture(path);
    if (picture.isNull())
        return icon;
    icon.addPixmap(picture);
    QPixmap large(AfxDoubleSizeName(path));
    if (!large.isNull()) {
        // Without the ratio the drawing would count as a picture of twice the size.
        large.setDevicePixelRatio(2.0);
        icon.addPixmap(large);
    }
    return icon;
}

QPixmap AfxLoadBitmap(const QString& path, qreal dDevicePixelRatio)
{
    if (dDevicePixelRatio > 1.0) {
        QPixmap large(AfxDoubleSizeName(path));
        if (!large.isNull()) {
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return QPixmap(path);
}
