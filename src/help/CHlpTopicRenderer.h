#pragma once

// Lays a topic of a help file out in a text document as its author formatted it: the
// file's fonts (a monospaced face for fixed ones), indents, spacing and tab stops, tables
// with their column widths, pictures in place (image resources "hlp-picture:<n>", n the
// picture of the content), and links as WinHelp shows them: green, underlined, dotted
// for a popup.

#include "HlpTopicContent.h"

#include <QTextCharFormat>
#include <QUrl>

class QTextDocument;

class CHlpTopicRenderer
{
public:
    static void Render(const HlpTopicContent& content, QTextDocument* pDoc);

    static QUrl PictureName(int picture);
    // The picture a resource name names, -1 for another name.
    static int PictureOf(const QString& name);
    // The link of the picture's hotspot at point, empty where there is none.
    static QUrl HotspotLink(const HlpTopicContent& content, const QString& image, QPoint point);

    static QTextCharFormat CharFormat(const HlpFont& font);
    // Half points of the help file in the document's pixels.
    static qreal Pixels(int halfPoints);
};
