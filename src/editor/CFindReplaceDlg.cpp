#include "CFindReplaceDlg.h"

#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "IEditorRegistry.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Does not own the dialog: the main frame does, as its parent. When the dialog is destroyed the
// pointer turns null, and the next Open builds a new one.
QPointer<CFindReplaceDlg> g_pDialog;
} // namespace

CFindReplaceDlg::SearchState& CFindReplaceDlg::State()
{
    static SearchState state;
    return state;
}

// Also returns a dialog that is closed but still exists, because closing only hides it. Null
// before the first Open.
CFindReplaceDlg* CFindReplaceDlg::Instance()
{
    return g_pDialog.data();
}

CFindReplaceDlg* CFindReplaceDlg::Open(CDravoltView* pTarget, bool bFindOnly,
                                       const QString& strFind)
{
    if (!g_pDialog)
        g_pDialog = new CFindReplaceDlg(
            CEditorPlaces::Registry() ? CEditorPlaces::Registry()->Frame() : nullptr);
    CFindReplaceDlg* pDlg = g_pDialog.data();
    pDlg->m_pTarget = pTarget;
    pDlg->SetMode(bFindOnly);
    const SearchState& state = State();
    pDlg->m_pFind->setText(strFind);
    pDlg->m_pReplace->setText(state.strReplace);
    pDlg->m_pCase->setChecked(state.bCase);
    pDlg->m_pWord->setChecked(state.bWord);
    pDlg->m_pRegex->setChecked(state.bRegex);
    (state.bNext ? pDlg->m_pDown : pDlg->m_pUp)->setChecked(true);
    pDlg->UpdateButtons();
    pDlg->show();
    pDlg->raise();
    pDlg->activateWindow();
    pDlg->m_pFind->setFocus();
    pDlg->m_pFind->selectAll();
    return pDlg;
}

CFindReplaceDlg::CFindReplaceDlg(QWidget* pParent) : QDialog(pParent)
{
    setModal(false);
    auto* pFindLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_pFind = new QLineEdit(this);
    pFindLabel->setBuddy(m_pFind);
    m_pReplaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_pReplace = new QLineEdit(this);
    m_pReplaceLabel->setBuddy(m_pReplace);
    m_pWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_pCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_pRegex = new QCheckBox(QStringLiteral("Regular e&xpression"), this);
    m_pDirection = new QGroupBox(QStringLiteral("Direction"), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other. Open
    // can thus check just one, and SaveState need only read m_pDown.
    m_pUp = new QRadioButton(QStringLiteral("&Up"), m_pDirection);
    m_pDown = new QRadioButton(QStringLiteral("&Down"), m_pDirection);
    auto* pDirectionLayout = new QHBoxLayout(m_pDirection);
    pDirectionLayout->addWidget(m_pUp);
    pDirectionLayout->addWidget(m_pDown);

    m_pFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    // Enter in either text field triggers Find Next, in Replace mode too.
    m_pFindNext->setDefault(true);
    m_pReplaceButton = new QPushButton(QStringLiteral("&Replace"), this);
    m_pReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* pFields = new QGridLayout;
    pFields->addWidget(pFindLabel, 0, 0);
    pFields->addWidget(m_pFind, 0, 1);
    pFields->addWidget(m_pReplaceLabel, 1, 0);
    pFields->addWidget(m_pReplace, 1, 1);
    auto* pOptions = new QHBoxLayout;
    auto* pChecks = new QVBoxLayout;
    pChecks->addWidget(m_pWord);
    pChecks->addWidget(m_pCase);
    pChecks->addWidget(m_pRegex);
    pOptions->addLayout(pChecks);
    pOptions->addWidget(m_pDirection);
    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pFields);
    pLeft->addLayout(pOptions);
    pLeft->addStretch();
    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(m_pFindNext);
    pButtons->addWidget(m_pReplaceButton);
    pButtons->addWidget(m_pReplaceAll);
    pButtons->addWidget(pCancel);
    pButtons->addStretch();
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addLayout(pLeft);
    pLayout->addLayout(pButtons);

    connect(m_pFind, &QLineEdit::textChanged, this, &CFindReplaceDlg::UpdateButtons);
    connect(m_pFindNext, &QPushButton::clicked, this, &CFindReplaceDlg::OnFindNext);
    connect(m_pReplaceButton, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplace);
    connect(m_pReplaceAll, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplaceAll);
    // Cancel skips SaveState, so the next Open brings back the values of the last search.
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CFindReplaceDlg::SetMode(bool bFindOnly)
{
    m_bFindOnly = bFindOnly;
    setWindowTitle(bFindOnly ? QStringLiteral("Find") : QStringLiteral("Replace"));
    m_pReplaceLabel->setVisible(!bFindOnly);
    m_pReplace->setVisible(!bFindOnly);
    m_pReplaceButton->setVisible(!bFindOnly);
    m_pReplaceAll->setVisible(!bFindOnly);
    // Replace always searches towards the end of the text.
    m_pDirection->setVisible(bFindOnly);
    // Hidden widgets take no room in the layout, so the dialog is fitted again after each change
    // of mode.
    adjustSize();
}

// Null once the editor has been destroyed; the handlers check for this before they search.
CDravoltView* CFindReplaceDlg::Target() const
{
    return m_pTarget.data();
}

void CFindReplaceDlg::SetTarget(CDravoltView* pTarget)
{
    m_pTarget = pTarget;
    if (!pTarget)
        reject();
}

void CFindReplaceDlg::UpdateButtons()
{
    const bool bHaveText = !m_pFind->text().isEmpty();
    m_pFindNext->setEnabled(bHaveText);
    m_pReplaceButton->setEnabled(bHaveText);
    m_pReplaceAll->setEnabled(bHaveText);
}

void CFindReplaceDlg::SaveState()
{
    SearchState& state = State();
    state.strFind = m_pFind->text();
    state.strReplace = m_pReplace->text();
    state.bCase = m_pCase->isChecked();
    state.bWord = m_pWord->isChecked();
    state.bRegex = m_pRegex->isChecked();
    state.bNext = !m_bFindOnly || m_pDown->isChecked();
    // Find Next depends on it.
    if (IEditorRegistry* pWindow = CEditorPlaces::Registry(); pWindow && pWindow->Frame())
        pWindow->Frame()->RequestUpdate();
}

void CFindReplaceDlg::NotFound(CDravoltView* pView)
{
    // Without a view there is no error to show, so a null pView just beeps.
    const QString error = pView ? pView->FindError() : QString();
    if (error.isEmpty())
        QApplication::beep();
    else
        AfxMessageBox(QStringLiteral("The regular expression cannot be used: %1.").arg(error),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CFindReplaceDlg::OnFindNext()
{
    SaveState();
    const SearchState& state = State();
    // An empty text or a missing target ends quietly, without a beep; the state has been saved by
    // then.
    if (m_pTarget && !state.strFind.isEmpty() &&
        !m_pTarget->FindText(state.strFind, state.bNext, state.bCase, state.bWord, state.bRegex))
        NotFound(m_pTarget);
}

void CFindReplaceDlg::OnReplace()
{
    SaveState();
    const SearchState& state = State();
    if (m_pTarget && !state.strFind.isEmpty() &&
        !m_pTarget->ReplaceSelectionAndFindNext(state.strFind, state.strReplace, TRUE, state.bCase,
                                                state.bWord, state.bRegex))
        NotFound(m_pTarget);
}

void CFindReplaceDlg::OnReplaceAll()
{
    SaveState();
    const SearchState& state = State();
    // A count of 0 is reported like a failed search; any other count is not shown.
    if (m_pTarget && !state.strFind.isEmpty() &&
        m_pTarget->ReplaceAll(state.strFind, state.strReplace, state.bCase, state.bWord,
                              state.bRegex) == 0)
        NotFound(m_pTarget);
}
