#include "TCtlDevices.h"

#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "SerialPortBackend.h"
#include "SimBoardBackend.h"
#include "TCtlOptions.h"

#include <QFileInfo>

QString TCtlDevices::Install(const TCtlOptions& options, const QString& programFolder)
{
    D2xxLibrary& library = D2xxLibrary::instance();
    library.clearBackends();
    if (options.Simulate()) {
        BoardOptions board;
        board.dataDir = programFolder;
        library.addBackend(std::make_shared<SimBoardBackend>(std::make_shared<BoardEngine>(board)));
        return QString::fromLatin1(SimBoardBackend::kSerial);
    }
    const QString& port = options.Port();
    // A device node is listed as a port of its own, beside the cables.
    if (port.startsWith(QLatin1Char('/')) && QFileInfo::exists(port)) {
        library.addBackend(std::make_shared<SerialPortBackend>(QStringList{port}));
        return QString::fromLatin1(SerialPortBackend::extraPortSerial(0));
    }
    library.addBackend(std::make_shared<SerialPortBackend>());
    return port;
}
