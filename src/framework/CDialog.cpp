/*
 * Lays out a dialog in code from template coordinates and grows its window to fit what is placed
 * there. The constructor measures the font once, and the Add methods scale their rectangles by
 * those base units, then pass the control to GrowToFit, which enlarges the shared m_size and fixes
 * the window to it. Since m_size never shrinks, SetDialogSize may come before or after the
 * controls. Ending the dialog runs through accept or reject to the virtual OnOK or OnCancel and
 * then to QDialog, whose result DoModal turns into an id.
 */
#include "CDialog.h"

#include "CPrompts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace
{
const char kControlId[] = "controlId";
// The space a widened template keeps to the right of its controls, in dialog units.
constexpr int kMarginX = 7;
} // namespace

CDialog::CDialog(QWidget* pParent) : QDialog(pParent)
{
    // The template's base units: the average width of the letters and the height of the
    // dialog's font.
    const QFontMetrics metrics(font());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half the width per letter pair, rounded to nearest: 338 pixels for the 52 letters give 13,
    // then 14 / 2 = 7.
    m_nBaseUnitX = (letters / 26 + 1) / 2;
    m_nBaseUnitY = metrics.height();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

int CDialog::DoModal()
{
    if (OnInitDialog()) {
        const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* pChild : children) {
            // Labels take no tab focus by default, so they are passed over even when they were
            // added first.
            if (pChild->focusPolicy() & Qt::TabFocus) {
                pChild->setFocus();
                break;
            }
        }
    }
    return AfxGetPrompts()->ExecDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

QWidget* CDialog::GetDlgItem(int nID) const
{
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* pChild : children) {
        const QVariant id = pChild->property(kControlId);
        // Children without an id, such as those from AddStatic, would convert to 0 and match a
        // search for id 0 without the validity test.
        if (id.isValid() && id.toInt() == nID)
            return pChild;
    }
    return nullptr;
}

// With base units of 8 and 16 pixels, the rectangle (7, 7, 50, 14) becomes (14, 14, 100, 28).
QRect CDialog::MapDialogRect(const QRect& rect) const
{
    const auto x = [this](int v) { return MulDiv(v, m_nBaseUnitX, 4); };
    const auto y = [this](int v) { return MulDiv(v, m_nBaseUnitY, 8); };
    return QRect(x(rect.x()), y(rect.y()), x(rect.width()), y(rect.height()));
}

void CDialog::accept()
{
    OnOK();
}

void CDialog::reject()
{
    OnCancel();
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    // Calls the base class by name, because plain accept() is overridden to come back here. An
    // override of OnOK that does not reach this call leaves the dialog open.
    QDialog::accept();
}

void CDialog::OnCancel()
{
    QDialog::reject();
}

void CDialog::SetDialogSize(int cx, int cy)
{
    m_size = m_size.expandedTo(MapDialogRect(QRect(0, 0, cx, cy)).size());
    setFixedSize(m_size);
}

QLabel* CDialog::AddStatic(const QString& text, int x, int y, int cx, int cy)
{
    auto* pLabel = new QLabel(text, this);
    // Set before the size hint is taken, so that markup characters in the text are both measured
    // and shown literally.
    pLabel->setTextFormat(Qt::PlainText);
    QRect rect = MapDialogRect(QRect(x, y, cx, cy));
    rect.setWidth(qMax(rect.width(), pLabel->sizeHint().width()));
    pLabel->setGeometry(rect);
    GrowToFit(pLabel);
    return pLabel;
}

QLabel* CDialog::AddBitmap(const QPixmap& picture, int x, int y)
{
    auto* pLabel = new QLabel(this);
    pLabel->setPixmap(picture);
    pLabel->setGeometry(QRect(MapDialogRect(QRect(x, y, 0, 0)).topLeft(),
                              picture.deviceIndependentSize().toSize()));
    GrowToFit(pLabel);
    return pLabel;
}

QPushButton* CDialog::AddButton(int nID, const QString& text, int x, int y, int cx, int cy,
                                bool bDefault)
{
    auto* pButton = new QPushButton(text, this);
    pButton->setDefault(bDefault);
    // Otherwise a button would become the default one on getting the focus, and Enter would no
    // longer go to the button marked by bDefault.
    pButton->setAutoDefault(false);
    AddControl(pButton, nID, x, y, cx, cy);
    if (nID == IDOK)
        connect(pButton, &QPushButton::clicked, this, &CDialog::accept);
    else if (nID == IDCANCEL)
        connect(pButton, &QPushButton::clicked, this, &CDialog::reject);
    return pButton;
}

void CDialog::AddControl(QWidget* pControl, int nID, int x, int y, int cx, int cy)
{
    pControl->setParent(this);
    pControl->setProperty(kControlId, nID);
    pControl->setGeometry(MapDialogRect(QRect(x, y, cx, cy)));
    GrowToFit(pControl);
}

void CDialog::GrowToFit(const QWidget* pControl)
{
    const QRect rect = pControl->geometry();
    // QRect::right() is x + width - 1, hence the + 1: a control at 14, 100 wide, ends at 114, and
    // a 14 pixel margin makes the dialog 128 wide. No margin is added below.
    const QSize needed(rect.right() + 1 + MapDialogRect(QRect(0, 0, kMarginX, 0)).width(),
                       rect.bottom() + 1);
    m_size = m_size.expandedTo(needed);
    setFixedSize(m_size);
}
