#pragma once

// F1 on the symbol itself: when the help file is a javadoc folder and the code model
// knows the symbol at the caret, the help opens that member's page at its anchor
// (System.out.println(x) with x a String: PrintStream's println(String)), a type's page,
// or for a variable the page of its declared type. Otherwise, and when the model does
// not answer in time, the editor's word rule looks the word up as before.

#include <QObject>

#include <functional>

class CDravoltView;
class CLiveAnalysis;
class QTimer;

class CSymbolHelp : public QObject
{
    Q_OBJECT
public:
    // helpPath gives the help file of Help Setup.
    CSymbolHelp(CLiveAnalysis& analysis, std::function<QString()> helpPath);
    ~CSymbolHelp() override;

    // How long the model may take before the word rule is used instead.
    static constexpr int kDeadlineMs = 4000;

    // Asks the model about the symbol at the caret of pView; wordRule runs when it does
    // not know it. False when the model is not asked (no javadoc folder as the help file,
    // a selection, analysis off, not a Java source): the caller looks the word up.
    bool Request(CDravoltView* pView, std::function<void()> wordRule);

    // The help's keyword for a symbol reply: "java.io.PrintStream#println(java.lang.String)",
    // "java.util.Map.Entry"; empty when the reply names none.
    static QString KeywordOf(const QList<QStringList>& records);

signals:
    // The help was asked for keyword (empty: the word rule ran).
    void Answered(const QString& keyword);

private:
    void Finish(const QString& keyword, QWidget* pOwner);

    CLiveAnalysis& m_analysis;
    std::function<QString()> m_helpPath;
    quint64 m_nRequest = 0;
    std::function<void()> m_wordRule;
    QTimer* m_pDeadline = nullptr;
};
