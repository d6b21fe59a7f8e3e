#pragma once
// The question before the records of the chosen online orders are deleted. Its "also delete the
// result files" box is built but stays hidden, so every deletion keeps the files.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

class FormDelOrderRecord : public QWidget
{
    Q_OBJECT
public:
    explicit FormDelOrderRecord(QWidget *parent = nullptr);
    void setOrders(const QString &orders, bool enableDelFiles);
    QString orders() const { return m_orders; }
    QCheckBox *deleteFilesBox() const { return m_checkBoxDelNetFile; }

public slots:
    void on_m_pushButtonDel_clicked();
    void on_m_pushButtonCancel_clicked();

signals:
    void signalHideDelOrderRecord();
    void signalDelOrders(QString orders, int isDelFiles);

private:
    void setupUi();

    QString m_orders;
    QLabel *m_labelPic = nullptr;
    QCheckBox *m_checkBoxDelNetFile = nullptr;
    QPushButton *m_pushButtonDel = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
};
