#include "TProgram.h"

#include "TAboutBox.h"
#include "TForm1.h"
#include "TSession.h"
#include "Tdeviceselectbox.h"

TProgram::TProgram(const TAppEnvironment& environment)
{
    m_session = std::make_unique<TSession>(environment);
    m_form1 = std::make_unique<TForm1>(*m_session);
    m_form1->SetDialogs([this] { return &AboutBox(); }, [this] { return &deviceselectbox(); });
}

TAboutBox& TProgram::AboutBox() const
{
    if (!m_aboutBox)
        m_aboutBox = std::make_unique<TAboutBox>();
    return *m_aboutBox;
}

Tdeviceselectbox& TProgram::deviceselectbox() const
{
    if (!m_deviceSelectBox)
        m_deviceSelectBox = std::make_unique<Tdeviceselectbox>();
    return *m_deviceSelectBox;
}

TProgram::~TProgram()
{
    // The main window shuts down first, while the dialogs it may still
    // refer to exist.
    m_form1.reset();
}
