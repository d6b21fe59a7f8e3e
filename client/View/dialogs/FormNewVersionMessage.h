#pragma once
// The notice that this client version is outdated; its button may open the download page.

#include <QWidget>

class QLabel;
class QPushButton;

class FormNewVersionMessage : public QWidget
{
    Q_OBJECT
public:
    explicit FormNewVersionMessage(QWidget *parent = nullptr);

    void setMessage(const QString &text, const QString &link);
    void setBtnText(const QString &text);
    QString text() const;
    QString link() const { return m_strLink; }

    // Only web addresses are handed to the browser: the address comes from the server.
    static bool isWebAddress(const QString &link);

signals:
    void signalNewVersion();
    // The address that was handed to the browser (tests watch it).
    void signalLinkOpened(const QString &link);

private:
    void onButton();

    QLabel *m_labelText;
    QPushButton *m_pushButton;
    QString m_strLink;
};
