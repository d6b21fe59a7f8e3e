#pragma once
// The web-disk address bars: where the user is, as a row of clickable folder names (crumbs) after
// the home button, with back, forward and refresh over a history of visited folders. FormAddress
// serves the online disk (its root is the user name), FormAddress_offline the project disks (its
// root is the project number). Neither lists anything: every move ends in a signal with the path,
// and the page that holds the bar asks for the listing.

#include "WebDiskRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class LabelForAddress;
class QHBoxLayout;
class QPushButton;

class AddressBarBase : public QWidget
{
    Q_OBJECT
public:
    explicit AddressBarBase(QWidget *parent = nullptr);

    void clearHistory();
    // The path shown, without its trailing "/".
    QString getPath() const;
    QString shownPath() const { return m_strPath; }
    QStringList history() const { return m_listHistory; }
    int historyPos() const { return m_nPos; }
    // The crumbs and separators in the row, left to right.
    QList<LabelForAddress *> labels() const { return m_listLabels; }
    QPushButton *backButton() const { return m_pushButtonPre; }
    QPushButton *forwardButton() const { return m_pushButtonNext; }
    QPushButton *refreshButton() const { return m_pushButtonRefresh; }
    QPushButton *homeButton() const { return m_pushButtonHome; }

public slots:
    void slotGetPre();
    void slotGetNext();
    void slotGetCurrent();
    virtual void slotGoHome() = 0;

protected:
    enum class Move { Record, Show };
    // The folder part of a path: everything after the last "/" goes.
    virtual QString normalise(const QString &path, Move move) const = 0;
    // The root folder with its trailing "/": the crumbs stop there.
    virtual QString rootFolder() const = 0;
    virtual void emitPath(const QString &path, const QString &filename, Move move) = 0;
    virtual void connectCrumb(LabelForAddress *crumb) = 0;
    virtual void afterCrumbs() {}
    virtual void checkPos();

    // Navigate and record (the history's forward part goes).
    void navigate(const QString &path, const QString &filename, bool orderSearch, const QString &orderNum);
    void showPath(const QString &path);
    void updateLabels(const QString &path);
    void clearLabels();
    virtual void emitOrderSearch(const QString &, const QString &) {}
    // After the form: the buttons' clicks, the room the crumbs leave them, the crumb row's spacing.
    void finishBar(int spacing);

    // The widgets the forms give each bar.
    QPushButton *m_pushButtonPre = nullptr;
    QPushButton *m_pushButtonNext = nullptr;
    QPushButton *m_pushButtonRefresh = nullptr;
    QPushButton *m_pushButtonHome = nullptr;
    QHBoxLayout *m_layoutRight = nullptr;
    int m_nReservedWidth = 0;

private:
    QString m_strPath;
    QStringList m_listHistory;
    int m_nPos = -1;
    QList<LabelForAddress *> m_listLabels;
    int m_nBarWidth = 0;
};

class FormAddress : public AddressBarBase
{
    Q_OBJECT
public:
    explicit FormAddress(QWidget *parent = nullptr);

    void setRootPath(const QString &root) { m_strRootPath = root; }
    QString rootPath() const { return m_strRootPath; }

public slots:
    void slotSetPath(QString strPath, int farmid, QString filename);
    void slotSearchByOrder(QString strPath, QString strOrderNum);
    void slotGetPath(QString strPath);
    void slotGoHome() override;

signals:
    void signalSetPath(QString strPath, QString filename);
    void signalSendOrderNum(QString strPath, QString strOrderNum);

protected:
    QString normalise(const QString &path, Move move) const override;
    QString rootFolder() const override { return m_strRootPath + QLatin1Char('/'); }
    void emitPath(const QString &path, const QString &filename, Move move) override;
    void emitOrderSearch(const QString &path, const QString &orderNum) override;
    void connectCrumb(LabelForAddress *crumb) override;

private:
    QString m_strRootPath;
};

class FormAddress_offline : public AddressBarBase
{
    Q_OBJECT
public:
    explicit FormAddress_offline(QWidget *parent = nullptr);

    void setProjectInfo(const RecvProjectList_c &project);
    void setFarmId(int farmId) { m_nFarmId = farmId; }

public slots:
    void slotSetPath(QString strPath);
    void slotGetPath(QString strPath);
    void slotGoHome() override;

signals:
    void signalSetPath(QString strPath);
    void singalBackToDriversList(QString projectnum);

protected:
    QString normalise(const QString &path, Move move) const override;
    QString rootFolder() const override { return m_strProjectNum + QLatin1Char('/'); }
    void emitPath(const QString &path, const QString &filename, Move move) override;
    void connectCrumb(LabelForAddress *crumb) override;
    void afterCrumbs() override;
    void checkPos() override;

private:
    QString m_strProjectNum;
    int m_nRenderType = 1;
    int m_nFarmId = 0;  // the project disk until the page says otherwise
};

// The search field of the web-disk pages: the typed text goes out on the button, Return or Enter.
class MyLineEdit;

class FormSkyDriveSearch : public QWidget
{
    Q_OBJECT
public:
    explicit FormSkyDriveSearch(QWidget *parent = nullptr);
    MyLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *searchButton() const { return m_pushButton; }

signals:
    void signalSearch(int field, QString text, int fullmatch);

private slots:
    void on_m_pushButton_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    MyLineEdit *m_lineEdit;
    QPushButton *m_pushButton;
};
