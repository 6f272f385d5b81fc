#include "TCtlProgram.h"

#include "ZR5Version.h"

#include "TCtlDevices.h"
#include "TCtlOptions.h"
#include "TCtlOutput.h"
#include "TCtlRunner.h"
#include "TCtlSignals.h"

#include <QIODevice>

TCtlProgram::TCtlProgram(QIODevice& out, QIODevice& err, QIODevice* terminal, QString programFolder)
    : m_out(out), m_err(err), m_terminal(terminal), m_programFolder(std::move(programFolder))
{
}

QString TCtlProgram::Version()
{
    return QStringLiteral(ZR5_VERSION);
}

int TCtlProgram::Run(const QStringList& arguments)
{
    const TCtlOptions options = TCtlOptions::Parse(arguments);
    if (options.HelpRequested()) {
        m_out.write(TCtlOptions::HelpText().toUtf8());
        return ToInt(TCtlExitCode::Success);
    }
    if (options.VersionRequested()) {
        m_out.write(QStringLiteral("zr5ctl %1\n").arg(Version()).toUtf8());
        return ToInt(TCtlExitCode::Success);
    }
    TCtlOutput output(m_out, m_err, options.Json());
    if (!options.Ok()) {
        output.Result(options.Command(), ToInt(TCtlExitCode::Usage),
                      options.Error() + QStringLiteral(" (zr5ctl --help shows the usage)"));
        return ToInt(TCtlExitCode::Usage);
    }

    output.EnableProgressBar(m_progressBar);
    TCtlSignals::InstallInterruptHandler();
    const QString device =
        m_installDevices ? TCtlDevices::Install(options, m_programFolder) : options.Port();
    TCtlRunner runner(options, device, output, m_terminal, m_err, m_programFolder);
    if (m_toolRunner)
        runner.SetToolRunner(m_toolRunner);
    return runner.Run();
}
