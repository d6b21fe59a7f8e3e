#pragma once
// The details of one project: a small table of captions and values, or the server's message when
// the detail could not be had. One instance lives in the main window's "项目详情" dialog.

#include "WebDiskRecords.h"

#include <QWidget>

class QPushButton;
class QTableWidget;
class QTextBrowser;

class FormProjectDetail : public QWidget
{
    Q_OBJECT
public:
    explicit FormProjectDetail(QWidget *parent = nullptr);

    // The server's text, shown as plain text (never as markup, never with remote content).
    void setMessage(const QString &text);
    void setProjectDetail(const RecvProjectList_c &project);
    // The charging text of a project, as the table shows it.
    static QString feeText(const RecvProjectList_c &project);

    QTableWidget *table() const { return tableWidget; }
    QTextBrowser *textBrowser() const { return m_textBrowser; }

signals:
    void signalHideProjectDetailDlg();

private slots:
    void on_m_pushButtonOK_clicked();

private:
    void addRow(const QString &caption, const QString &value);

    QTextBrowser *m_textBrowser = nullptr;
    QTableWidget *tableWidget = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
};
