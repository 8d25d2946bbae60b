// The project file reader on arbitrary bytes: it may refuse them, never crash, and never
// allocate beyond what the bytes can hold; what it reads writes back as the same bytes.

#include "framework/CArchive.h"
#include "framework/CPrompts.h"
#include "project/CProject.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace
{
// The reader says some refusals in a message (a project of too many files): here, with no
// window, every message is answered at once with OK and every dialog cancelled.
class CNoWindowPrompts : public CPrompts
{
public:
    int MessageBox(const QString&, UINT, const QString&) override { return IDOK; }
    bool FileDialog(FileDialogRequest&) override { return false; }
    bool ChooseFont(LOGFONT&, bool) override { return false; }
    int ExecDialog(QDialog&) override { return IDCANCEL; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CNoWindowPrompts prompts;
    static CPrompts* const pPrevious [[maybe_unused]] = AfxSetPrompts(&prompts);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CProject project;
    CArchive ar(&buffer, CArchive::load);
    try {
        project.Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    } catch (const CUserException&) {
        // Refused, and said so: nothing was read.
        if (project.m_fileList.GetCount() != 0)
            __builtin_trap();
        return 0;
    }
    // What was read writes back and reads again the same.
    QByteArray stored;
    QBuffer out(&stored);
    out.open(QIODevice::WriteOnly);
    CArchive storing(&out, CArchive::store);
    project.Serialize(storing);
    out.close();
    out.open(QIODevice::ReadOnly);
    CProject again;
    CArchive reading(&out, CArchive::load);
    again.Serialize(reading);
    if (again.m_fileList.GetCount() != project.m_fileList.GetCount() ||
        again.m_strMainClass != project.m_strMainClass ||
        again.m_strMainHTML != project.m_strMainHTML)
        __builtin_trap();
    // Names are kept as bytes: writing again gives the same bytes.
    QByteArray restored;
    QBuffer second(&restored);
    second.open(QIODevice::WriteOnly);
    CArchive storingAgain(&second, CArchive::store);
    again.Serialize(storingAgain);
    if (restored != stored)
        __builtin_trap();
    return 0;
}
