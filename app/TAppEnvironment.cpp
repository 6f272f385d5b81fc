#include "TAppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One of the files every start reads; its presence marks a table folder.
const QString kTableMarker = QStringLiteral("zr5_organ_defaults.csv");
// The installation layout: <prefix>/bin/zr5remote, <prefix>/share/zr5remote/.
const QString kShareFromBin = QStringLiteral("../share/zr5remote");

} // namespace

TAppEnvironment TAppEnvironment::FromApplication()
{
    TAppEnvironment env;
    env.appPath = WithTrailingSlash(QCoreApplication::applicationDirPath());
    env.dataPath = DataFolder(env.appPath);
    QString userFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (userFolder.isEmpty() || !QFileInfo(userFolder).isDir())
        userFolder = QDir::homePath();
    env.documentsPath = DocumentsFolder(env.appPath, env.dataPath, userFolder);
    env.toolSearchPath =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    env.userSettings = true;
    env.backupDir = qEnvironmentVariable("ZR5_BACKUP_DIR");
    return env;
}

QString TAppEnvironment::WithTrailingSlash(const QString& folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TAppEnvironment::DataFolder(const QString& appPath)
{
    const QDir program(appPath);
    if (program.exists(kTableMarker))
        return WithTrailingSlash(appPath);
    const QDir share(program.filePath(kShareFromBin));
    if (share.exists(kTableMarker))
        return WithTrailingSlash(share.canonicalPath());
    return WithTrailingSlash(appPath);
}

QString TAppEnvironment::DocumentsFolder(const QString& appPath, const QString& dataPath,
                                         const QString& userFolder)
{
    const QFileInfo program(appPath);
    if (WithTrailingSlash(dataPath) == WithTrailingSlash(appPath) && program.isDir() &&
        program.isWritable())
        return WithTrailingSlash(appPath);
    return WithTrailingSlash(userFolder);
}
