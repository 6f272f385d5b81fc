#include "TSession.h"

#include "TZr5Com.h"

TSession::TSession(const TAppEnvironment& environment)
    : m_environment(environment),
      m_appPath(TAppEnvironment::WithTrailingSlash(environment.appPath)),
      m_dataPath(environment.dataPath.isEmpty()
                     ? m_appPath
                     : TAppEnvironment::WithTrailingSlash(environment.dataPath)),
      m_documentsPath(environment.documentsPath.isEmpty()
                          ? m_appPath
                          : TAppEnvironment::WithTrailingSlash(environment.documentsPath))
{
    // Every connect, reconnect, close or loss shows the state again; after
    // any of them the board may be another one or freshly powered.
    QObject::connect(&m_boardState, &TBoardState::Shown,
                     [this](bool connected) { m_boardImage.Reset(connected); });
}

TSession::~TSession() = default;

void TSession::AttachHost(OperationHost& host)
{
    m_com = std::make_unique<TZr5Com>(m_link, host);
}

void TSession::DetachHost()
{
    m_com.reset();
}

TZr5Com& TSession::Com() const
{
    Q_ASSERT(m_com);
    return *m_com;
}
