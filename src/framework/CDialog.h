#pragma once

// A modal dialog laid out like a dialog template: controls are placed by rectangles in
// dialog units of the dialog's font (a horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height), each with its control id.
// DoModal runs OnInitDialog and then the dialog itself through the prompts, so that tests
// answer it instead of waiting on it. OK, Enter, Cancel, Escape and the close box all end
// in OnOK or OnCancel.

#include "Types.h"

#include <QDialog>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QLabel;
class QPushButton;

class CDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CDialog(QWidget* pParent = nullptr);

    // Returns IDOK or IDCANCEL.
    int DoModal();

    // The control of that id, or null.
    QWidget* GetDlgItem(int nID) const;

    // A rectangle in dialog units, in pixels of this dialog's font.
    QRect MapDialogRect(const QRect& rect) const;

    void accept() override;
    void reject() override;

protected:
    // Called by DoModal before the dialog runs. Returns TRUE to let the framework place
    // the focus on the first control.
    virtual BOOL OnInitDialog();
    // End the dialog with IDOK or IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    // The template: its client size and its controls, in dialog units.
    void SetDialogSize(int cx, int cy);
    // A text label; it is widened when its text needs more room than the template gives.
    QLabel* AddStatic(const QString& text, int x, int y, int cx, int cy);
    // A picture at its own size in pixels.
    QLabel* AddBitmap(const QPixmap& picture, int x, int y);
    // A push button. IDOK and IDCANCEL end the dialog through OnOK and OnCancel.
    QPushButton* AddButton(int nID, const QString& text, int x, int y, int cx, int cy,
                           bool bDefault = false);
    // Any other control.
    void AddControl(QWidget* pControl, int nID, int x, int y, int cx, int cy);

private:
    void GrowToFit(const QWidget* pControl);

    int m_nBaseUnitX;
    int m_nBaseUnitY;
    QSize m_size; // the template's size in pixels, grown to fit its controls
};
