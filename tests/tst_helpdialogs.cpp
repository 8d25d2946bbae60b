// Help > Search, the Help Setup dialog and the About and Support boxes, driven through the
// main window's commands with the prompts answering the dialogs.

#include "TestSupport.h"

#include "app/CHelpPathDlg.h"
#include "resources/Resource.h"

#include "framework/CDialog.h"
#include "framework/WinHelp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <vector>

namespace
{
// The arguments of one help call, kept so that they can be checked after the command has returned.
struct HelpCall {
    QWidget* owner;
    QString path;
    UINT command;
    QString data;
};

// Records the help engine's calls while it lives. Installed after the application has
// started, so that it replaces whatever engine start-up installed.
class RecordingHelpEngine
{
public:
    // The lambda holds this, so the recorder has to stay where it was built. It answers TRUE, so
    // the caller takes the lookup as done. The calls vector is declared before m_previous and
    // therefore exists before the engine is installed.
    RecordingHelpEngine()
        : m_previous(SetWinHelpEngine(
              [this](QWidget* owner, const QString& path, UINT command, const QString& data) {
                  calls.push_back(HelpCall{owner, path, command, data});
                  return TRUE;
              }))
    {
    }
    // Puts back the engine that the constructor replaced. The tests declare the recorder after the
    // AppFixture, so it goes first, while the application still exists.
    ~RecordingHelpEngine() { SetWinHelpEngine(m_previous); }

    std::vector<HelpCall> calls;

private:
    WinHelpEngine m_previous;
};

// GetDlgItem belongs to CDialog, hence the cast. The result is null for another kind of dialog,
// for an unknown ID and for a control that is no push button.
QPushButton* Button(QDialog& dlg, int nID)
{
    auto* pDialog = dynamic_cast<CDialog*>(&dlg);
    return pDialog ? qobject_cast<QPushButton*>(pDialog->GetDlgItem(nID)) : nullptr;
}

// Presses a button as the user does; the dialog's result says how it ended.
int Press(QDialog& dlg, int nID)
{
    // A missing button gives -1, which is neither Accepted (1) nor Rejected (0), so it cannot pass
    // for a real ending. For a button that leaves the dialog open, such as Browse, the returned
    // value says nothing and callers ignore it.
    QPushButton* pButton = Button(dlg, nID);
    if (!pButton)
        return -1;
    pButton->click();
    return dlg.result();
}

QStringList LabelTexts(const QDialog& dlg)
{
    // Searches the whole child tree. Labels without text, such as one that holds only a picture,
    // are left out, so informationDialogs can count lines of text.
    QStringList texts;
    for (const QLabel* pLabel : dlg.findChildren<QLabel*>()) {
        if (!pLabel->text().isEmpty())
            texts << pLabel->text();
    }
    return texts;
}

// Every control shows whole: inside the dialog, and each text label as wide as its text.
QString LayoutFault(const QDialog& dlg)
{
    // A child's geometry is given in its parent's coordinates, so only direct children can be
    // compared with the dialog's rectangle. The first fault found is returned, and an empty string
    // means none. A label 80 wide whose size hint is 95 gives "cut label: " and its text.
    const QRect client = dlg.rect();
    for (const QWidget* pChild :
         dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!client.contains(pChild->geometry()))
            return QStringLiteral("outside the dialog: ") + pChild->metaObject()->className();
        const auto* pLabel = qobject_cast<const QLabel*>(pChild);
        if (pLabel && pLabel->width() < pLabel->sizeHint().width())
            return QStringLiteral("cut label: ") + pLabel->text();
    }
    return QString();
}

const FileDialogRequest* LastFileRequest(const CScriptedPrompts& prompts)
{
    // Searched from the newest entry back, passing over dialogs and other prompts. The pointer
    // leads into prompts.asked and is good only until that list changes; it is null when no file
    // dialog was asked for.
    for (auto it = prompts.asked.rbegin(); it != prompts.asked.rend(); ++it) {
        if (it->kind == CScriptedPrompts::Asked::File)
            return &it->file;
    }
    return nullptr;
}
} // namespace

// The tests queue their answers first and then send a command by its ID. The callback given to
// AnswerDialog runs while the command does, so what it stored can be checked as soon as Command
// returns.
class TestHelpDialogs : public QObject
{
    Q_OBJECT

private slots:
    void searchWithEmptySetting();
    void setupOnEmptySettingStoresPickedFile();
    void browseStartsAtTheFieldsFile_data();
    void browseStartsAtTheFieldsFile();
    void cancelKeepsTheSetting_data();
    void cancelKeepsTheSetting();
    void okStoresTheFieldUnchecked_data();
    void okStoresTheFieldUnchecked();
    void informationDialogs_data();
    void informationDialogs();
};

void TestHelpDialogs::searchWithEmptySetting()
{
    AppFixture app;
    QVERIFY(app.Start());
    RecordingHelpEngine engine;
    // The test depends on starting without a path; the empty path must then reach the engine as it
    // is.
    QVERIFY(app.App().m_szHelpPath.isEmpty());
    app.Command(ID_HELP_INDEX);
    QCOMPARE(engine.calls.size(), size_t(1));
    QCOMPARE(engine.calls[0].owner, static_cast<QWidget*>(app.Frame()));
    QCOMPARE(engine.calls[0].path, QString());
    QCOMPARE(engine.calls[0].command, UINT(HELP_FINDER));
    // An unset path brings up neither a message nor the setup dialog; the engine is called
    // regardless.
    QVERIFY(app.Prompts().asked.empty());
}

void TestHelpDialogs::setupOnEmptySettingStoresPickedFile()
{
    QTemporaryDir dir;
    const QString picked = WriteFile(dir.filePath("api/java.hlp"), "?_\x03\x00");
    AppFixture app;
    QVERIFY(app.Start());
    RecordingHelpEngine engine;

    QStringList seen;
    // Queued before the dialog's answer because the file prompt comes up inside that callback,
    // when Browse is pressed.
    app.Prompts().AnswerFile(picked);
    app.Prompts().AnswerDialog([&](QDialog& dlg) {
        auto* pDlg = dynamic_cast<CHelpPathDlg*>(&dlg);
        if (!pDlg)
            return int(QDialog::Rejected);
        // Gathered in a fixed order: title, label texts, field, parent, layout fault. An empty
        // string in the last place means the layout is sound. The field is added once more after
        // Browse, and the list is compared as a whole below.
        seen << dlg.windowTitle() << LabelTexts(dlg) << pDlg->m_editPath->text()
             << (dlg.parentWidget() == app.Frame() ? "main window" : "other parent")
             << LayoutFault(dlg);
        Press(dlg, IDC_BROWSE);
        seen << pDlg->m_editPath->text();
        return Press(dlg, IDOK);
    });
    app.Command(ID_OPTIONS_HELPSETUP);

    // The first empty string is the field before Browse and the second is LayoutFault's result. If
    // the callback had met another kind of dialog, the list would be empty and fail here.
    QCOMPARE(seen, QStringList({"Select Path", "Tarnwick Help file Path -", "", "main window", "",
                                picked}));
    const FileDialogRequest* pRequest = LastFileRequest(app.Prompts());
    QVERIFY(pRequest);
    QVERIFY(pRequest->bOpenFileDialog);
    QCOMPARE(pRequest->title, QString("Tarnwick Help File"));
    QCOMPARE(pRequest->defExt, QString("hlp"));
    QCOMPARE(pRequest->fileName, QString());
    QCOMPARE(pRequest->initialDir, QString());
    QCOMPARE(pRequest->flags, UINT(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    // The request carries its filter in one string; QtNameFilters turns it into the separate
    // entries compared here, in the order the user sees them.
    QCOMPARE(QtNameFilters(pRequest->filter),
             QStringList({"Help Files (*.hlp)", "Javadoc Index (index.html)", "All Files (*)"}));
    QCOMPARE(app.App().m_szHelpPath, picked);

    // The next lookup uses the new file at once.
    app.Command(ID_HELP_INDEX);
    // One call after two commands: the setup dialog itself made none.
    QCOMPARE(engine.calls.size(), size_t(1));
    QCOMPARE(engine.calls[0].path, picked);
    QCOMPARE(engine.calls[0].command, UINT(HELP_FINDER));
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestHelpDialogs::browseStartsAtTheFieldsFile_data()
{
    QTest::addColumn<QString>("setting");
    // When typed is empty the field keeps the setting; otherwise Browse must start from the typed
    // text, not from the stored path.
    QTest::addColumn<QString>("typed"); // typed over the setting before Browse, if not empty
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("setting") << "/usr/share/doc/api/java.hlp"
                             << ""
                             << "/usr/share/doc/api/"
                             << "java.hlp";
    QTest::newRow("typed over it") << "/old/a.hlp"
                                   << "/docs/jdk/index.html"
                                   << "/docs/jdk/"
                                   << "index.html";
    // Without a slash there is no directory to start in, so initialDir stays empty and the whole
    // text is the file name.
    QTest::newRow("name only") << "java.hlp"
                               << ""
                               << ""
                               << "java.hlp";
    // A closing slash leaves no file name. Without that slash, as in the next row, the last part
    // counts as the file.
    QTest::newRow("directory only") << "/docs/"
                                    << ""
                                    << "/docs/"
                                    << "";
    QTest::newRow("no extension") << "/docs/api/HELP"
                                  << ""
                                  << "/docs/api/"
                                  << "HELP";
}

void TestHelpDialogs::browseStartsAtTheFieldsFile()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QString, initialDir);
    QFETCH(QString, fileName);

    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = setting;
    // What the field holds when Browse is pressed, and must still hold after the file dialog is
    // cancelled.
    const QString field = typed.isEmpty() ? setting : typed;

    QStringList seen;
    app.Prompts().CancelFile();
    app.Prompts().AnswerDialog([&](QDialog& dlg) {
        auto* pDlg = dynamic_cast<CHelpPathDlg*>(&dlg);
        if (!pDlg)
            return int(QDialog::Rejected);
        seen << pDlg->m_editPath->text();
        if (!typed.isEmpty())
            pDlg->m_editPath->setText(typed);
        Press(dlg, IDC_BROWSE);
        // A cancelled Browse leaves the field as it was.
        seen << pDlg->m_editPath->text();
        return Press(dlg, IDCANCEL);
    });
    app.Command(ID_OPTIONS_HELPSETUP);

    QCOMPARE(seen, QStringList({setting, field}));
    const FileDialogRequest* pRequest = LastFileRequest(app.Prompts());
    QVERIFY(pRequest);
    QCOMPARE(pRequest->initialDir, initialDir);
    QCOMPARE(pRequest->fileName, fileName);
    // The dialog was cancelled as well, so even typed text must not have reached the setting.
    QCOMPARE(app.App().m_szHelpPath, setting);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestHelpDialogs::cancelKeepsTheSetting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("close box") << "close";
}

void TestHelpDialogs::cancelKeepsTheSetting()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString picked = WriteFile(dir.filePath("new.hlp"), "x");
    AppFixture app;
    QVERIFY(app.Start());
    RecordingHelpEngine engine;
    app.App().m_szHelpPath = QStringLiteral("/docs/old.hlp");

    QString fieldAfterBrowse;
    // Starts at -1 so that a callback that did not run, or a dialog still open, cannot pass for
    // Rejected, which is 0.
    int result = -1;
    app.Prompts().AnswerFile(picked);
    app.Prompts().AnswerDialog([&](QDialog& dlg) {
        auto* pDlg = dynamic_cast<CHelpPathDlg*>(&dlg);
        if (!pDlg)
            return int(QDialog::Rejected);
        Press(dlg, IDC_BROWSE);
        // Shows that Browse did change the field; otherwise there would be nothing for the cancel
        // to throw away and the test would prove nothing.
        fieldAfterBrowse = pDlg->m_editPath->text();
        // On screen, where the close box and the keys reach it.
        dlg.show();
        // Three ways out of the dialog, all of which must end it as Rejected and drop the picked
        // file.
        if (how == "cancel")
            Press(dlg, IDCANCEL);
        else if (how == "escape")
            QTest::keyClick(pDlg->m_editPath, Qt::Key_Escape);
        else
            dlg.close();
        // Closed, and not accepted.
        result = dlg.isVisible() ? -1 : dlg.result();
        return result;
    });
    app.Command(ID_OPTIONS_HELPSETUP);

    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(fieldAfterBrowse, picked);
    QCOMPARE(app.App().m_szHelpPath, QString("/docs/old.hlp"));
    // A lookup after the cancel shows that the path in use, and not just the member, is still the
    // old one.
    app.Command(ID_HELP_INDEX);
    QCOMPARE(engine.calls.size(), size_t(1));
    QCOMPARE(engine.calls[0].path, QString("/docs/old.hlp"));
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestHelpDialogs::okStoresTheFieldUnchecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("byEnter"); // Enter in the field presses the default button

    // 6 + 300 + 4 = 310 characters. Its first 259 are "/docs/" and 253 times x, so the cut row
    // also loses the extension.
    const QString longPath = "/docs/" + QString(300, QLatin1Char('x')) + ".hlp";
    QTest::newRow("missing file") << "/nowhere/api.hlp"
                                  << "/nowhere/api.hlp" << false;
    QTest::newRow("empty field clears") << ""
                                        << "" << false;
    QTest::newRow("not a help file") << "/etc/hostname"
                                     << "/etc/hostname" << true;
    QTest::newRow("259 characters") << longPath.left(259) << longPath.left(259) << false;
    // 310 characters are typed and 259 are stored. The row above has exactly 259 and must come
    // through whole.
    QTest::newRow("longer is cut") << longPath << longPath.left(259) << true;
}

void TestHelpDialogs::okStoresTheFieldUnchecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, byEnter);

    AppFixture app;
    QVERIFY(app.Start());
    // A value that none of the rows types, so a dialog that stored nothing would be noticed, also
    // in the row that clears the field.
    app.App().m_szHelpPath = QStringLiteral("/docs/old.hlp");
    int result = -1;
    app.Prompts().AnswerDialog([&](QDialog& dlg) {
        auto* pDlg = dynamic_cast<CHelpPathDlg*>(&dlg);
        if (!pDlg)
            return int(QDialog::Rejected);
        pDlg->m_editPath->setText(typed);
        if (byEnter) {
            // The default button takes Enter only while the dialog is on screen.
            dlg.show();
            QTest::keyClick(pDlg->m_editPath, Qt::Key_Return);
        } else
            Press(dlg, IDOK);
        result = dlg.result();
        return result;
    });
    app.Command(ID_OPTIONS_HELPSETUP);

    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(app.App().m_szHelpPath, stored);
    QVERIFY(app.Prompts().unexpected.empty());

    // The setting reaches the profile at exit as it was stored.
    app.Exit();
    // Read after Exit, by a QSettings of its own, so that the value comes from the saved profile
    // and not from the running application. The key is Path in the section Help.
    QSettings profile(app.Config().ProfilePath(), QSettings::IniFormat);
    QCOMPARE(profile.value("Help/Path").toString(), stored);
}

void TestHelpDialogs::informationDialogs_data()
{
    QTest::addColumn<UINT>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines"); // the texts that must be there, in order
    // Counts every label with text, so a line lost or added is noticed even when the fixed lines
    // are present: About has one fixed line of 4, Support two of 5.
    QTest::addColumn<int>("lineCount");

    QTest::newRow("About") << UINT(ID_APP_ABOUT) << "About Vesk"
                           << QStringList({"Vesk Version 1.0 Beta 1 Rev. 2"}) << 4;
    QTest::newRow("Support") << UINT(ID_HELP_SUPPORT) << "Support"
                             << QStringList({"Send us a mail and you will be added to our "
                                             "mailing list",
                                             "for later upgrades of Vesk."})
                             << 5;
}

void TestHelpDialogs::informationDialogs()
{
    QFETCH(UINT, command);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    QFETCH(int, lineCount);

    AppFixture app;
    QVERIFY(app.Start());
    const QString helpPath = app.App().m_szHelpPath;
    QStringList texts;
    // A default QSize is invalid, so a dialog without a picture fails the comparison with 67 by
    // 65.
    QSize logo;
    QString parent, fault;
    int result = -1;
    app.Prompts().AnswerDialog([&](QDialog& dlg) {
        texts = LabelTexts(dlg);
        for (const QLabel* pLabel : dlg.findChildren<QLabel*>()) {
            if (!pLabel->pixmap().isNull())
                logo = pLabel->pixmap().size();
        }
        parent = dlg.parentWidget() == app.Frame() ? "main window" : "other parent";
        fault = LayoutFault(dlg);
        result = Press(dlg, IDOK);
        return result;
    });
    app.Command(command);

    // Exactly one prompt: the command opens its dialog and nothing else.
    QCOMPARE(app.Prompts().asked.size(), size_t(1));
    QCOMPARE(app.Prompts().asked[0].kind, CScriptedPrompts::Asked::Dialog);
    QCOMPARE(app.Prompts().asked[0].text, title);
    QCOMPARE(parent, QString("main window"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(logo, QSize(67, 65));
    QCOMPARE(fault, QString());
    // Its fixed lines, in order among the lines of its own.
    qsizetype from = 0;
    // Each search starts where the last one matched, so a fixed line that stands above an earlier
    // one is not found and gives -1. Other labels may lie between them.
    for (const QString& line : lines) {
        from = texts.indexOf(line, from);
        QVERIFY2(from >= 0, qPrintable(line));
    }
    QCOMPARE(texts.size(), lineCount);
    // These dialogs only inform; closing them with OK must leave the help path alone.
    QCOMPARE(app.App().m_szHelpPath, helpPath);
}

QTEST_MAIN(TestHelpDialogs)
#include "tst_helpdialogs.moc"
