#include "CSymbolHelp.h"

#include "CJavadocSentences.h"
#include "CLiveAnalysis.h"
#include "editor/CDravoltView.h"

#include "framework/WinHelp.h"
#include "help/JavaLanguageWords.h"

#include <QPointer>
#include <QTimer>

CSymbolHelp::CSymbolHelp(CLiveAnalysis& analysis, std::function<QString()> helpPath)
    : m_analysis(analysis), m_helpPath(std::move(helpPath))
{
    m_pDeadline = new QTimer(this);
    m_pDeadline->setSingleShot(true);
    m_pDeadline->setInterval(kDeadlineMs);
    connect(m_pDeadline, &QTimer::timeout, this, [this] {
        m_analysis.Service().Cancel(m_nRequest);
        m_nRequest = 0;
        Finish(QString(), nullptr);
    });
}

CSymbolHelp::~CSymbolHelp()
{
    m_analysis.Service().Cancel(m_nRequest);
}

QString CSymbolHelp::KeywordOf(const QList<QStringList>& records)
{
    for (const QStringList& record : records) {
        if (record.value(0) == u"symbol" && !record.value(1).isEmpty())
            return record.value(3).isEmpty() ? record[1] : record[1] + u'#' + record[3];
    }
    return QString();
}

bool CSymbolHelp::Request(CDravoltView* pView, std::function<void()> wordRule)
{
    const QString path = CLiveAnalysis::SourcePath(pView);
    const QString helpPath = m_helpPath ? m_helpPath() : QString();
    if (path.isEmpty() || !m_analysis.IsEnabled() ||
        CJavadocSentences::JavadocFolder(helpPath).isEmpty() ||
        !pView->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY))
        return false;
    // A word of the language is no symbol: the word rule says what it is at once.
    qsizetype nStart = 0;
    qsizetype nEnd = 0;
    pView->FindWordAtCaret(nStart, nEnd);
    if (nEnd <= nStart)
        return false;
    const QByteArray word = pView->TextRange(long(nStart), long(nEnd));
    if (IsJavaLanguageWord(pView->DecodeText(word.constData(), word.size())))
        return false;
    m_analysis.Service().Cancel(m_nRequest);
    m_analysis.SendText(pView);
    const long nCaret = pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    m_wordRule = std::move(wordRule);
    QPointer<QWidget> pOwner(pView->window());
    m_nRequest = m_analysis.Service().Request(
        "symbol",
        QStringList{path} + CLiveAnalysis::CompileFields(path, m_analysis.Libraries())
            << QString::number(CLiveAnalysis::CharOffset(pView, nCaret)),
        [this, pOwner](const AnalysisReply& reply) {
            m_nRequest = 0;
            m_pDeadline->stop();
            Finish(reply.status == AnalysisReply::Status::Ok ? KeywordOf(reply.records) : QString(),
                   pOwner);
        });
    if (m_nRequest == 0)
        return false;
    m_pDeadline->start();
    return true;
}

void CSymbolHelp::Finish(const QString& keyword, QWidget* pOwner)
{
    std::function<void()> wordRule = std::move(m_wordRule);
    m_wordRule = nullptr;
    if (keyword.isEmpty()) {
        if (wordRule)
            wordRule();
    } else {
        ::WinHelp(pOwner, m_helpPath ? m_helpPath() : QString(), HELP_KEY, keyword);
    }
    emit Answered(keyword);
}
