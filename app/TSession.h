#pragma once

#include "TAppEnvironment.h"
#include "TBoardImage.h"
#include "TBoardState.h"
#include "TLink.h"
#include "TOperationGuard.h"
#include "TPageModel.h"
#include "TZR5Record.h"

#include <memory>

class OperationHost;
class TZr5Com;

// What one run of the program works on, apart from its window: the link to
// the board and the command layer over it, the state record, the page and
// preset tables and the guard that lets one long operation run at a time.
// Whoever builds the window builds this first and keeps it longer; the
// window works on it and hands none of it out.
class TSession
{
public:
    explicit TSession(const TAppEnvironment& environment);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    const TAppEnvironment& Environment() const { return m_environment; }
    // The program's folder, the folder of the table and preset files and
    // where the file dialogs start; each ends in "/".
    const QString& AppPath() const { return m_appPath; }
    const QString& DataPath() const { return m_dataPath; }
    const QString& DocumentsPath() const { return m_documentsPath; }

    TLink& Link() { return m_link; }
    TZR5Record& ZR5Record() { return m_record; }
    TPageModel& Pages() { return m_pages; }
    // What the board confirmed of the pages; emptied whenever the link is
    // opened or closed, since another board may hold anything.
    TBoardImage& BoardImage() { return m_boardImage; }
    TOperationGuard& OperationGuard() { return m_operationGuard; }
    // Connected or not, and the operation running: what the boxes follow.
    TBoardState& BoardState() { return m_boardState; }

    // The command layer reports to the window's console, which exists only
    // once the window does; the window attaches it while it is built and
    // detaches it when it goes.
    void AttachHost(OperationHost& host);
    void DetachHost();
    TZr5Com& Com() const;

private:
    TAppEnvironment m_environment;
    QString m_appPath;
    QString m_dataPath;
    QString m_documentsPath;
    TLink m_link;
    TZR5Record m_record;
    TPageModel m_pages;
    TBoardImage m_boardImage;
    TBoardState m_boardState;
    TOperationGuard m_operationGuard;
    std::unique_ptr<TZr5Com> m_com;
};
