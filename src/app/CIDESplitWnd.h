#pragma once

// The inner splitter: the project tree beside the editor area. The tree keeps its width
// when the window changes size; the editor area takes the rest.

#include <QSplitter>

class CIDESplitWnd : public QSplitter
{
    Q_OBJECT
public:
    explicit CIDESplitWnd(QWidget* parent = nullptr) : QSplitter(Qt::Horizontal, parent) {}
};
