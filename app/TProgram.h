#pragma once

#include "TAppEnvironment.h"

#include <memory>

class TAboutBox;
class TForm1;
class TSession;
class Tdeviceselectbox;

// The program's session and its three windows: the main window, which fills
// itself as it is created, and the about box and the device dialog, each
// built when it is first asked for. All live until the program ends.
class TProgram
{
public:
    explicit TProgram(const TAppEnvironment& environment);
    ~TProgram();

    TSession& Session() const { return *m_session; }
    TForm1& Form1() const { return *m_form1; }
    TAboutBox& AboutBox() const;
    Tdeviceselectbox& deviceselectbox() const;

private:
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form1;
    mutable std::unique_ptr<TAboutBox> m_aboutBox;
    mutable std::unique_ptr<Tdeviceselectbox> m_deviceSelectBox;
};
