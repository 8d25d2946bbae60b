#include "ProjectRun.h"

#include "project/CProjectSettings.h"
#include "resources/Resource.h"

#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/StringTable.h"

std::optional<JavaRunSettings> ProjectRunSettings(const CProjectSettings& settings, QString& error)
{
    JavaRunSettings run;
    run.classPath = settings.ClassPathEntries();
    const ShellWords options = settings.VMOptions();
    if (!options.error.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_OPTIONS).arg(options.error);
        return std::nullopt;
    }
    run.vmOptions = options.words;
    const ShellWords arguments = settings.ProgramArguments();
    if (!arguments.error.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_ARGUMENTS).arg(arguments.error);
        return std::nullopt;
    }
    run.arguments = arguments.words;
    if (const QStringList invalid = settings.InvalidEnvironmentLines(); !invalid.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_ENVIRONMENT).arg(invalid.first());
        return std::nullopt;
    }
    run.workDir = settings.m_strWorkingFolder;
    if (!run.workDir.isEmpty() && !StatFile(run.workDir).IsFolder()) {
        error = AfxLoadString(IDS_RUN_NO_WORKING_FOLDER).arg(DisplayFileName(run.workDir));
        return std::nullopt;
    }
    return run;
}
