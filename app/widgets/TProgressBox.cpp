#include "TProgressBox.h"

#include "Clock.h"
#include "OperationHost.h"
#include "TControls.h"
#include "THint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

namespace {
const char* const kTag = "tag";
}

TProgressBox::TProgressBox(QWidget* parent)
    : QGroupBox(parent), m_progress(new QProgressBar(this)),
      m_btnCancel(
          TControls::Button(this, "BtnCancel", "Cancel Process", "Cancel any running process")),
      m_ledBusy(new QFrame(this))
{
    setObjectName("ProgressBox");

    m_progress->setObjectName("TransferProgress");
    m_progress->setRange(0, kDefaultMaximum);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    // The bar repaints itself at once on every visible step of a page read
    // or upload; drawn opaque, its steps no longer repaint the box around it.
    // What lies under its rounded corners never changes.
    m_progress->setAttribute(Qt::WA_OpaquePaintEvent);
    THint::Apply(m_progress, "Send/Read Progress");

    QFont bold = m_btnCancel->font();
    bold.setBold(true);
    m_btnCancel->setFont(bold);
    QPalette red = m_btnCancel->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    m_btnCancel->setPalette(red);
    m_btnCancel->setProperty(kTag, 0);
    connect(m_btnCancel, &QPushButton::clicked, this, &TProgressBox::BtnCancelClick);

    m_ledBusy->setObjectName("LEDbusy");
    m_ledBusy->setFrameShape(QFrame::Panel);
    m_ledBusy->setFrameShadow(QFrame::Sunken);
    m_ledBusy->setFixedSize(16, 16);
    m_ledBusy->setAutoFillBackground(true);
    SetLedColor(kLedDesign);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_btnCancel);
    layout->addWidget(m_ledBusy);
    layout->addWidget(TControls::Label(this, "LabelBusy", "Busy"));
}

int TProgressBox::CancelFlag() const
{
    return m_btnCancel->property(kTag).toInt();
}

void TProgressBox::SetCancelFlag(int flag)
{
    m_btnCancel->setProperty(kTag, flag);
}

void TProgressBox::SetProgress(int position)
{
    // The bar ignores values outside its range; an operation that overshoots
    // its maximum should still see a full bar.
    const int value = qBound(m_progress->minimum(), position, m_progress->maximum());
    if (StepVisible(value)) {
        // The bar would repaint itself at once, between an answer and the
        // next question; drawn with the window's other events it costs the
        // read nothing, as those run while the question is on the wire.
        m_progress->setUpdatesEnabled(false);
        m_progress->setValue(value);
        m_progress->setUpdatesEnabled(true); // schedules the repaint
        m_drawnValue = value;
    } else {
        m_progress->setValue(value);
    }
    // Drawing new figures at every row cost a page read a fifth of its time;
    // a few times a second is as much as anyone reads.
    const qint64 now = Clock::current().nowMs();
    // The first and last steps, and a bar set back to its start (cancel),
    // always show their figures.
    const bool edge = position <= 0 || position >= m_figures.Total();
    if (m_lastTextMs < 0 || edge || now - m_lastTextMs >= kTextIntervalMs) {
        ShowText(m_figures.Text(position));
        m_lastTextMs = now;
    }
}

bool TProgressBox::StepVisible(int position) const
{
    // The bar's own test, taken over its whole width rather than its groove
    // and from the value last asked for rather than last painted: it holds
    // whenever the bar would repaint itself, so the bar seldom has to.
    if (position == m_drawnValue)
        return false;
    if (position == m_progress->minimum() || position == m_progress->maximum())
        return true;
    const qint64 steps = qint64(m_progress->maximum()) - m_progress->minimum();
    const qint64 chunk =
        m_progress->style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, nullptr, m_progress);
    return qAbs(qint64(position) - m_drawnValue) * m_progress->width() > chunk * steps;
}

QString TProgressBox::ProgressText() const
{
    return m_progress->isTextVisible() ? m_progress->text() : QString();
}

void TProgressBox::ShowText(const QString& text)
{
    // The bar draws its format in its middle; "%" followed by a blank is
    // none of its placeholders (%p, %v, %m).
    m_progress->setFormat(text);
    m_progress->setTextVisible(!text.isEmpty());
}

void TProgressBox::SetProgressMax(int maximum)
{
    // A range of 0 to 0 (a one-block image, an empty table) would turn the
    // bar into a busy indicator that keeps running after the operation.
    m_progress->setMaximum(qMax(maximum, m_progress->minimum() + 1));
    m_figures.Start(maximum, m_unit, m_bytesPerStep);
    // A unit holds for one run; the flows that count rows do not name theirs.
    m_unit = QStringLiteral("rows");
    m_bytesPerStep = 0;
    m_lastTextMs = -1;
    ShowText(QString());
}

void TProgressBox::SetUnit(const QString& unit, int bytesPerStep)
{
    m_unit = unit;
    m_bytesPerStep = bytesPerStep;
}

void TProgressBox::SetBusyLed(bool on)
{
    SetLedColor(on ? kLedOn : kLedOff);
}

QColor TProgressBox::BusyLedColor() const
{
    return m_ledBusy->palette().color(QPalette::Window);
}

void TProgressBox::SetLedColor(const QColor& colour)
{
    // Long operations flash the lamp on every step; only a change repaints.
    if (BusyLedColor() == colour)
        return;
    QPalette lamp = m_ledBusy->palette();
    lamp.setColor(QPalette::Window, colour);
    m_ledBusy->setPalette(lamp);
}

void TProgressBox::BtnCancelClick()
{
    SetProgress(0);
    SetCancelFlag(1);
    if (m_host)
        m_host->ReportCancelled();
}
