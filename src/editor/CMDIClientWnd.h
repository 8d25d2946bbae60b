#pragma once

// The editor area: painted in the window colour; after every change of size its
// frames are kept inside it and its minimized editors lined up along the bottom.

#include <QMdiArea>

class CMDIClientWnd : public QMdiArea
{
    Q_OBJECT
public:
    explicit CMDIClientWnd(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PaintBackground();
    void KeepFramesInside();
};
