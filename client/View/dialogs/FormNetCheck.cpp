/*
 * Runs ping against one host in a child process and shows its merged output in a read-only text
 * box. start() builds the command, connects the process's signals and starts it; output then comes
 * in through readOutput() and is written line by line by append(). m_process is the shared state:
 * it is set while a run is current, and stop(), a failed start and the end of the run clear it.
 * The handlers compare their own process with m_process, so a late signal from an earlier run
 * changes nothing.
 */
#include "FormNetCheck.h"

#include "UrlOpener.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A run that prints for hours keeps only its last lines.
constexpr int kMaxLines = 2000;

} // namespace

FormNetCheck::FormNetCheck(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormNetCheck"));
    resize(560, 340);
    setMinimumSize(480, 300);
    setStyleSheet(QStringLiteral("#m_textOutput{color:#354052;background-color:#ffffff;border:1px solid #c9d2e0;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(10);
    m_textOutput = new QPlainTextEdit(this);
    m_textOutput->setObjectName(QStringLiteral("m_textOutput"));
    m_textOutput->setReadOnly(true);
    m_textOutput->setMaximumBlockCount(kMaxLines);
    m_textOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_textOutput, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pbStop = new QPushButton(tr("停止"), this);
    m_pbStop->setObjectName(QStringLiteral("m_pbStop"));
    m_pbStop->setCursor(Qt::PointingHandCursor);
    m_pbStop->setFixedSize(70, 26);
    buttons->addWidget(m_pbStop);
    m_pbClose = new QPushButton(tr("关闭"), this);
    m_pbClose->setObjectName(QStringLiteral("m_pbClose"));
    m_pbClose->setCursor(Qt::PointingHandCursor);
    m_pbClose->setFixedSize(70, 26);
    buttons->addWidget(m_pbClose);
    layout->addLayout(buttons);
    m_pbStop->setEnabled(false);
    connect(m_pbStop, &QPushButton::clicked, this, &FormNetCheck::stop);
    connect(m_pbClose, &QPushButton::clicked, this, [this] {
        stop();
        emit signalHideNetCheck();
    });
}

FormNetCheck::~FormNetCheck()
{
    stop();
}

// True means that the host was accepted and a start was tried; a ping that cannot be started is
// reported through the error handler.
bool FormNetCheck::start(const QString &host)
{
    // The old run is stopped before the text is cleared, because stop() writes a closing line that
    // would otherwise stand above the new run.
    stop();
    m_textOutput->clear();
    QString program;
    QStringList arguments;
    if (!platform::pingCommand(host, &program, &arguments)) {
        append(tr("服务器地址不合法：%1").arg(host));
        return false;
    }
    append(QStringLiteral("%1 %2").arg(program, arguments.join(QLatin1Char(' '))));
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this, &FormNetCheck::readOutput);
    QProcess *process = m_process;
    connect(m_process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A failed start is settled here because no finished signal follows it; after a crash
        // finished does come, and its handler cleans up.
        if (error != QProcess::FailedToStart || process != m_process)
            return;
        append(tr("无法启动 ping：%1").arg(process->errorString()));
        m_pbStop->setEnabled(false);
        m_process = nullptr;
        process->deleteLater();
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process](int code, QProcess::ExitStatus) {
                if (process != m_process)
                    return;
                // Takes what is still buffered, so that it stands above the exit line; this must
                // come before m_process is cleared, as readOutput() does nothing without it.
                readOutput();
                append(tr("ping 已结束（退出码 %1）").arg(code));
                m_pbStop->setEnabled(false);
                m_process = nullptr;
                process->deleteLater();
            });
    // Enabled before start(), since a failure reported from within start() disables the button
    // again and must have the last word.
    m_pbStop->setEnabled(true);
    m_process->start(program, arguments, QIODevice::ReadOnly);
    return true;
}

void FormNetCheck::stop()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    // Stopped, never waited for on the GUI thread: it is reaped when it ends.
    process->kill();
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    // A process that is not running sends no finished signal, so the connection above would not
    // delete it.
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    m_pbStop->setEnabled(false);
    append(tr("已停止"));
}

bool FormNetCheck::isRunning() const
{
    return m_process != nullptr;
}

QString FormNetCheck::output() const
{
    return m_textOutput->toPlainText();
}

void FormNetCheck::append(const QString &text)
{
    m_textOutput->appendPlainText(text);
    m_textOutput->verticalScrollBar()->setValue(m_textOutput->verticalScrollBar()->maximum());
}

void FormNetCheck::readOutput()
{
    if (!m_process)
        return;
    const QString text = QString::fromLocal8Bit(m_process->readAll());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        append(line.trimmed());
}
