#pragma once
// The notice shown when the account was logged in elsewhere: the message and a line with a link
// to change the password.

#include <QWidget>

class QLabel;
class QTextBrowser;

class FormLoginByOtherMsg : public QWidget
{
    Q_OBJECT
public:
    explicit FormLoginByOtherMsg(QWidget *parent = nullptr);

    void setText(const QString &message, const QString &linkLine);
    QString message() const;
    QString linkLine() const;

public slots:
    void openUrl(const QString &link);

signals:
    void signalHideLoginByOtherMsgDlg();

private:
    QTextBrowser *m_textBrowser;
    QLabel *m_labelLink;
};
