#pragma once
// The two breadcrumb bars below the project list: "项目单 > project" and "项目单 > project > job".
// A click on an earlier crumb asks for that list again with the sort it had when the user left it.
// No page of the window shows them; they are components with these signals.

#include <QWidget>

class QLabel;
class QPushButton;

class FormProjectJobAddress : public QWidget
{
    Q_OBJECT
public:
    explicit FormProjectJobAddress(QWidget *parent = nullptr);

    void setAddress(const QString &projectName, const QString &column, const QString &desc);
    QPushButton *currentProjectButton() const { return m_pushButtonCurrentProject; }

signals:
    void signalGoToProjectList(QString column, QString desc);

private slots:
    void on_m_pushButtonGoToProjectList_clicked();

private:
    QPushButton *m_pushButtonGoToProjectList = nullptr;
    QPushButton *m_pushButtonCurrentProject = nullptr;
    QString m_column;
    QString m_desc;
};

class FormProjectJobSubjobAddress : public QWidget
{
    Q_OBJECT
public:
    explicit FormProjectJobSubjobAddress(QWidget *parent = nullptr);

    void setAddress(const QString &projectText, const QString &jobText, const QString &column, const QString &desc);
    QPushButton *jobListButton() const { return m_pushButtonGoToJobList; }
    QPushButton *currentJobButton() const { return m_pushButtonCurrentJobName; }

signals:
    void signalGoToProjectList(QString column, QString desc);
    void signalGoToJobList(QString column, QString desc);

private slots:
    void on_m_pushButtonGoToJobList_clicked();
    void on_m_pushButtonGoToProjectList_clicked();

private:
    QPushButton *m_pushButtonGoToProjectList = nullptr;
    QPushButton *m_pushButtonGoToJobList = nullptr;
    QPushButton *m_pushButtonCurrentJobName = nullptr;
    QString m_column;
    QString m_desc;
};
