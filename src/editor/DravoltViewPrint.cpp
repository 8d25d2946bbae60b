// Print, Print Direct and Print Preview of the editor's text, on the application's
// printer (the one Print Setup sets up).

#include "CDravoltView.h"
#include "CEditorStyler.h"

#include "framework/CDocument.h"
#include "framework/CPrompts.h"
#include "framework/CWinApp.h"
#include "framework/FrameworkIds.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <Qsci/qsciprinter.h>

void CDravoltView::CopyFromAppPrinter(QPrinter& printer) const
{
    const QPrinter* pFrom = AfxGetApp() ? AfxGetApp()->GetPrinter() : nullptr;
    if (!pFrom)
        return;
    if (pFrom->outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(pFrom->printerName());
    printer.setOutputFormat(pFrom->outputFormat());
    printer.setOutputFileName(pFrom->outputFileName());
    printer.setPageLayout(pFrom->pageLayout());
    printer.setColorMode(pFrom->colorMode());
    printer.setCopyCount(pFrom->copyCount());
    printer.setCollateCopies(pFrom->collateCopies());
    printer.setDuplex(pFrom->duplex());
    printer.setPageOrder(pFrom->pageOrder());
    printer.setFullPage(pFrom->fullPage());
}

void CDravoltView::CopyToAppPrinter(const QPrinter& printer) const
{
    QPrinter* pTo = AfxGetApp() ? AfxGetApp()->GetPrinter() : nullptr;
    if (!pTo)
        return;
    if (printer.outputFormat() == QPrinter::NativeFormat)
        pTo->setPrinterName(printer.printerName());
    pTo->setOutputFormat(printer.outputFormat());
    pTo->setOutputFileName(printer.outputFileName());
    pTo->setPageLayout(printer.pageLayout());
    pTo->setColorMode(printer.colorMode());
    pTo->setCopyCount(printer.copyCount());
    pTo->setCollateCopies(printer.collateCopies());
    pTo->setDuplex(printer.duplex());
    pTo->setPageOrder(printer.pageOrder());
    pTo->setFullPage(printer.fullPage());
}

BOOL CDravoltView::PrintText(QsciPrinter& printer)
{
    if (CDocument* pDoc = GetDocument())
        printer.setDocName(pDoc->GetTitle());
    // Printed as it is shown, only black on white.
    SendScintilla(SCI_SETPRINTCOLOURMODE, static_cast<unsigned long>(SC_PRINT_COLOURONWHITE));
    if (GetBufferLength() == 0) {
        // An empty text is one empty page.
        QPainter painter;
        return painter.begin(&printer) ? TRUE : FALSE;
    }
    // The pages are styled as they are printed, from where the styles are known to be
    // right; lines styled ahead for the screen are not.
    m_pStyler->StyleAll();
    return printer.printRange(this) ? TRUE : FALSE;
}

void CDravoltView::PrintWithDialog(bool bAsk)
{
    QsciPrinter printer(QPrinter::HighResolution);
    CopyFromAppPrinter(printer);
    if (bAsk) {
        QPrintDialog dialog(&printer, window());
        if (AfxGetPrompts()->ExecDialog(dialog) != QDialog::Accepted)
            return;
        CopyToAppPrinter(printer);
    }
    if (!PrintText(printer))
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT, MB_OK | MB_ICONEXCLAMATION);
}

void CDravoltView::OnFilePrint()
{
    PrintWithDialog(true);
}

void CDravoltView::OnFilePrintDirect()
{
    PrintWithDialog(false);
}

void CDravoltView::OnFilePrintPreview()
{
    QsciPrinter printer(QPrinter::HighResolution);
    CopyFromAppPrinter(printer);
    QPrintPreviewDialog dialog(&printer, window());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &printer](QPrinter*) { PrintText(printer); });
    AfxGetPrompts()->ExecDialog(dialog);
}
