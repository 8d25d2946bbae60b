#pragma once

// The editor area: painted in the window colour, and its minimized editors lined up
// along the bottom after every change of size.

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
};
