#pragma once
// The network check: runs "ping" against the business server itself (no terminal, no shell) and
// shows its output as it comes, until the user stops it or closes the window.
//
//   idle --start(host)--> running --stop / close--> idle
//                            \--ping ends or cannot start--> idle (the reason shown)

#include <QWidget>

class QPlainTextEdit;
class QProcess;
class QPushButton;

class FormNetCheck : public QWidget
{
    Q_OBJECT
public:
    explicit FormNetCheck(QWidget *parent = nullptr);
    ~FormNetCheck() override;

    // Starts a new run; false (the reason shown) for a host that is not a plain name or address.
    bool start(const QString &host);
    void stop();
    bool isRunning() const;
    QString output() const;

signals:
    void signalHideNetCheck();

private:
    void append(const QString &text);
    void readOutput();

    QPlainTextEdit *m_textOutput = nullptr;
    QPushButton *m_pbStop = nullptr;
    QPushButton *m_pbClose = nullptr;
    QProcess *m_process = nullptr;
};
